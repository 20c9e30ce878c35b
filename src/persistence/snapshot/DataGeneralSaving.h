#pragma once

#include <vector>

#include "persistence/snapshot/SnapshotRecords.h"
#include "platform/core/Component.h"

// The root of the world snapshot: the player, research, chests, quests, custom data and the placement
// of scene objects. Its records are authored in the scene; only `objAllPositionWithTag` is filled at
// run time, by the capture of the tagged objects.
class DataGeneralSaving : public platform::Component {
public:
    Pellindor::Saving::DataPlayerSaving player;
    std::vector<Pellindor::Saving::DataTechTreeSaving> tech;
    std::vector<DataChestSaving> chest;
    std::vector<DataQuestSaving> quest;
    std::vector<Pellindor::Saving::DataCustomSaving> custom;
    std::vector<Pellindor::Saving::DataPositionElement> objMap;
    Pellindor::Saving::DataObjectMapSaving objAllPositionWithTag;

    void WriteFields(platform::RecordWriter& w) const;
};
