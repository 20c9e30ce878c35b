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

// What is dropped for the room and then refused by it goes to the user's inventory once that has room,
// so that it is not lost.
void Drop(World& world, Item1& item, int units, const glm::vec3& at, Inventory1* user) {
    Debug::Log(std::to_string(units) + " of '" + item.id +
               "' found no room and were dropped by the building.");
    const bool forRoom = DropsForTheRoom(item);
    // A kind that stacks goes as one pickup worth all its units; anything else unit by unit.
    const int pickups = item.canBeStacked ? 1 : units;
    const int perPickup = item.canBeStacked ? units : 1;
    for (int i = 0; i < pickups; ++i) {
        GameObject* made = DropCopyOf(world, item, perPickup, at, forRoom);
        if (made && forRoom && user) user->AwaitRoomAnswer(*made, item, perPickup, false);
    }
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
        if (units > 0) Drop(world, item, units, dropAt, player);
    }
}
