/*
 * Counts free space in an inventory's slots, puts units into them and finds slots and items again.
 * An add first runs RoomFor, which changes nothing, and then StoreUnitsIn, which writes the units,
 * so a pickup that does not fit leaves the slots as they were. AddMaterial and AddInventory finish
 * by having the carrier below `player` refresh the hand. Slot references can be empty, so the
 * walks skip those.
 */
#include "items/Inventory1.h"

#include <algorithm>

#include "items/IItemCarrier.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

using namespace platform;

namespace {
constexpr const char* kNoUnitsWarning =
    "Material amount should be higher than 0. Check material settings on inspector";
}

void Inventory1::Init(int _slotAmount) {
    // Stored even after set-up has run, but slots are then neither made nor removed: a late
    // Init(8) changes only the number.
    if (_slotAmount != -1) slotsAmount = _slotAmount;
    if (isInit) return;
    isInit = true;
    bgImages.clear();
    if (generateSlotsOnRuntime) {
        for (int i = 0; i < slotsAmount; ++i) {
            GameObject* copy =
                world().Instantiate(inventorySlotGO, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &transform());
            auto* slot = copy ? copy->GetComponent<InventorySlot1>() : nullptr;
            if (!slot) {
                Debug::LogError("Inventory '" + gameObject().GetName() + "' could not make a slot from '" +
                                inventorySlotGO + "'.");
                // A failed copy is skipped, so `slots.size()` can differ from `slotsAmount`.
                continue;
            }
            slots.emplace_back(slot);
        }
    }
    // One entry per slot, null ones included, so an index into `slots` fits `bgImages` too.
    for (const auto& slot : slots) bgImages.emplace_back(slot ? slot->GetComponent<Image>() : nullptr);
}

void Inventory1::Start() {
    if (!isInit) Init(-1);
}

// Room for the item across all slots, counted up to what one pickup needs.
int Inventory1::RoomFor(const Item1& item, bool logRefusals) const {
    const int needed = item.UnitsPerPickup();
    int room = 0;
    for (const auto& ref : slots) {
        InventorySlot1* slot = ref.Get();
        if (!slot) continue;
        const int slotRoom = slot->RoomFor(item);
        if (slotRoom <= 0) {
            if (logRefusals) Debug::Log("Cant add material");
            continue;
        }
        room += slotRoom;
        // Stopping here means the result is not the full capacity: with 8 needed and slots taking
        // 5, 10 and 10, it returns 15. Compare it only with counts up to UnitsPerPickup.
        if (room >= needed) break;
    }
    return room;
}

bool Inventory1::IsInventoryFull(const Item1& itemToAdd) const {
    if (itemToAdd.amount <= 0) {
        Debug::LogWarning(kNoUnitsWarning);
        return true;
    }
    return RoomFor(itemToAdd, true) < itemToAdd.UnitsPerPickup();
}

bool Inventory1::CanAdd(const Item1& item) const {
    // Without the amount test, a stacking item with amount 0 would always fit, since 0 >= 0.
    return item.amount > 0 && RoomFor(item, false) >= item.UnitsPerPickup();
}

bool Inventory1::AddMaterial(Item1& material) {
    if (material.amount <= 0) {
        Debug::LogWarning(kNoUnitsWarning);
        return false;
    }
    const bool added = StackMaterial(material);
    RefreshToolInHand();
    return added;
}

bool Inventory1::StackMaterial(Item1& material) {
    // Tested here too for direct callers: with 0 units PlaceUnits would store nothing and still
    // return true.
    if (material.amount <= 0) {
        Debug::LogWarning(kNoUnitsWarning);
        return false;
    }
    return PlaceUnits(material, material.UnitsPerPickup());
}

// All or nothing: when the units do not all fit, nothing is added and the item stays where it is.
bool Inventory1::PlaceUnits(Item1& item, int units) {
    if (RoomFor(item, false) < units) {
        // Counted again only for the log line of each refusing slot.
        RoomFor(item, true);
        Debug::LogWarning("No room for " + std::to_string(units) + " of '" + item.id + "' in '" +
                          gameObject().GetName() + "'; nothing added.");
        return false;
    }
    StoreUnits(item, units);
    return true;
}

int StoreUnitsIn(const std::vector<Ref<InventorySlot1>>& slots, Item1& item, int units) {
    if (units <= 0) return 0;
    int remaining = units;
    for (const auto& ref : slots) {
        if (remaining <= 0) break;
        InventorySlot1* slot = ref.Get();
        if (!slot) continue;
        const int slotRoom = slot->RoomFor(item);
        if (slotRoom <= 0) {
            Debug::Log("Cant add material");
            continue;
        }
        // AddUnits does not check the limit, so the cap is applied here. For 7 units and slots
        // taking 3, 0 and 10, this places 3, then 4. An empty slot ahead of a started stack is
        // filled first.
        const int placed = std::min(slotRoom, remaining);
        slot->AddUnits(item, placed);
        remaining -= placed;
    }
    return units - remaining;
}

void Inventory1::AddInventory(Inventory1& other) {
    if (&other == this) return;
    bool moved = false;
    for (const auto& ref : other.slots) {
        InventorySlot1* from = ref.Get();
        if (!from) continue;
        // Read once, because RemoveOne lowers `from->amount` during the loop. With 5 units and
        // room for 3, three move and two stay.
        const int units = from->amount;
        for (int i = 0; i < units; ++i) {
            // Fetched anew for each unit, as the slot drops its reference with its last one.
            Item1* unit = from->item.Get();
            if (!unit || RoomFor(*unit, false) < 1) break;  // the rest of this slot stays there
            PlaceUnits(*unit, 1);
            from->RemoveOne();
            moved = true;
        }
    }
    if (moved) RefreshToolInHand();
}

// A slot refers to the object added last, so an earlier object stacked into the same slot is no
// longer found, though its units are still counted.
bool Inventory1::Holds(const Item1& item) const {
    for (const auto& ref : slots) {
        if (const InventorySlot1* slot = ref.Get(); slot && slot->item.Get() == &item) return true;
    }
    return false;
}

bool Inventory1::HasItem(const Item1& item) const {
    for (const auto& ref : slots) {
        const InventorySlot1* slot = ref.Get();
        if (slot && slot->item && slot->item->id == item.id) {
            Debug::Log("WE HAVE REQUIRED TOOL");
            return true;
        }
    }
    return false;
}

int Inventory1::IndexOf(const InventorySlot1& slot) const {
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].Get() == &slot) return static_cast<int>(i);
    }
    return -1;
}

void Inventory1::RefreshToolInHand() {
    if (IItemCarrier* carrier = Carrier()) carrier->AttachToolToCharacter(true);
}

IItemCarrier* Inventory1::Carrier() const {
    // Without a player there is no hand to refresh, so this case stays silent.
    if (!player) return nullptr;
    auto* carrier = player->gameObject().GetComponentInChildren<IItemCarrier>();
    if (!carrier) {
        Debug::LogWarning("'" + player->gameObject().GetName() +
                          "' has no interaction component to show the tool in hand.");
    }
    return carrier;
}

InventorySlot1* Inventory1::SelectedSlot() const {
    // Tested before the cast, which would turn a negative index into a huge one.
    if (selectedSlot < 0 || selectedSlot >= static_cast<int>(slots.size())) return nullptr;
    return slots[static_cast<size_t>(selectedSlot)].Get();
}
