/*
 * Hands the snapshot's parts to the record writer, single records through `Record` and vectors
 * through `Records`, each under its member's name.
 */
#include "persistence/snapshot/DataGeneralSaving.h"

void DataGeneralSaving::WriteFields(platform::RecordWriter& w) const {
    w.Record("player", player);
    w.Records("tech", tech);
    w.Records("chest", chest);
    w.Records("quest", quest);
    w.Records("custom", custom);
    w.Records("objMap", objMap);
    w.Record("objAllPositionWithTag", objAllPositionWithTag);
}
