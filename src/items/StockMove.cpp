#include "items/StockMove.h"

#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/ItemDrop.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

using namespace platform;

namespace {
using Slots = std::vector<Ref<InventorySlot1>>;

bool Holds(const InventorySlot1* slot) { return slot && slot->item && slot->amount > 0; }

void Drop(World& world, Item1& item, int units, const glm::vec3& at) {
    Debug::Log(std::to_string(units) + " of '" + item.id +
               "' found no room and were dropped by the building.");
    const bool forRoom = DropsForTheRoom(item);
    // A kind that stacks goes as one pickup worth all its units; anything else unit by unit.
    if (item.canBeStacked) {
        DropCopyOf(world, item, units, at, forRoom);
        return;
    }
    for (int i = 0; i < units; ++i) DropCopyOf(world, item, 1, at, forRoom);
}
}  // namespace

void MoveIntoReplacement(World& world, const Slots& from, const Slots& to, Inventory1* player,
                         const glm::vec3& dropAt) {
    for (size_t i = 0; i < from.size(); ++i) {
        InventorySlot1* source = from[i].Get();
        InventorySlot1* target = i < to.size() ? to[i].Get() : nullptr;
        if (Holds(source) && target && target->IsEmpty()) target->CopySlot(*source);
    }
    for (const auto& ref : from) {
        InventorySlot1* source = ref.Get();
        if (!Holds(source)) continue;
        Item1& item = *source->item;
        int units = source->amount;
        source->Clear();
        units -= StoreUnitsIn(to, item, units);
        if (units > 0 && player) units -= player->StoreUnits(item, units);
        if (units > 0) Drop(world, item, units, dropAt);
    }
}
