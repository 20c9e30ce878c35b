/*
 * Writes the snapshot's records field by field into a RecordWriter, each value under a fixed name.
 * Nested records are handed to the writer as records, while items, objects and components go out
 * as references taken from Get(). Nothing here checks a record before writing it.
 */
#include "persistence/snapshot/SnapshotRecords.h"

#include "items/Item1.h"

namespace Pellindor::Saving {

void DataSlotsSaving::WriteFields(platform::RecordWriter& w) const {
    w.Reference("item", item.Get());
    w.Field("quantity", quantity);
}

void DataPlayerSaving::WriteFields(platform::RecordWriter& w) const {
    w.Field("position", position);
    w.Field("rotation", rotation);
    w.Field("healthy", healthy);
    w.Field("hunger", hunger);
    w.Field("thirsty", thirsty);
    w.Field("expLevel", expLevel);
    w.Field("levelPlayer", levelPlayer);
    // The whole list goes to the writer, empty slots included: 8 by default here and 4 for the
    // wearables.
    w.Records("inventory", inventory);
    w.Records("wearableInventory", wearableInventory);
    w.Records("robotAssigned", robotAssigned);
    w.Field("progressionStory", progressionStory);
}

void DataRobotSaving::WriteFields(platform::RecordWriter& w) const {
    w.Field("position", position);
    // This player carries its own robotAssigned list, so the nesting ends only where such a list
    // is empty.
    w.Record("assigned", assigned);
    w.Field("follow", follow);
    w.Field("action", action);
    w.Reference("workRessources", workRessources.Get());
    w.Reference("equiped", equiped.Get());
}

void DataTechTreeSaving::WriteFields(platform::RecordWriter& w) const {
    w.Field("level", level);
    w.Strings("activate", activate);
    w.Strings("assign", assign);
}

void DataCustomSaving::WriteFields(platform::RecordWriter& w) const {
    w.Field("name", name);
    w.Field("description", description);
    w.Reference("component", component.Get());
    w.Field("dataSavingName", dataSavingName);
}

void DataPositionElement::WriteFields(platform::RecordWriter& w) const {
    w.Reference("obj", obj.Get());
    w.Field("position", position);
    w.Field("rotation", rotation);
    w.Field("scale", scale);
}

void DataObjectMapSaving::WriteFields(platform::RecordWriter& w) const {
    // Entries are matched by index alone and the lengths are not compared here, so whoever fills
    // the lists must add to all three together.
    w.References("objWithInstanceId", objWithInstanceId);
    w.Vectors("position", position);
    w.Vectors("rotation", rotation);
}

}  // namespace Pellindor::Saving

// This record and DataQuestSaving are declared in the global namespace, so their definitions must
// stay outside Pellindor::Saving.
void DataChestSaving::WriteFields(platform::RecordWriter& w) const { w.References("chest", chest); }

void DataQuestSaving::WriteFields(platform::RecordWriter& w) const {
    w.Field("questName", questName);
    w.Field("get", get);
    w.Field("validate", validate);
}
