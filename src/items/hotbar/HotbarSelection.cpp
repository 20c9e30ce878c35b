// The hotbar's selected slot and its per-frame keys.
#include "items/IItemCarrier.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "waves/shops/GunID.h"
#include "waves/turrets/Turret.h"

using namespace platform;

void Inventory1::Awake() {
    // Bound to the on-screen buttons of the hotbar and its popup.
    RegisterMethod("Equip", &Inventory1::Equip);
    RegisterMethod("Consume", &Inventory1::Consume);
    RegisterMethod("ItemDropUI", &Inventory1::ItemDropUI);
    RegisterMethod("DropItemUI", &Inventory1::DropItemUI);
    RegisterMethod("DropMaterial", &Inventory1::DropMaterial);
}

// Lost items are cleared first, so the keys below see those slots as empty. The wheel, C and the
// start of a drop need canUseScroll; a drop already started is followed without it.
void Inventory1::Update() {
    ClearLostItems();
    if (!returning_.empty()) BringBackRefusedDrops();
    const Input& input = world().GetService<Input>();
    if (canUseScroll) {
        const float wheel = input.GetAxis("Mouse ScrollWheel");
        if (wheel > 0.0f) {
            SelectSlot(selectedSlot - 1);
        } else if (wheel < 0.0f) {
            SelectSlot(selectedSlot + 1);
        }
        if (input.GetKeyDown(KeyCode::C)) ConsumeSelected();
    }
    const bool dropPressed = input.GetKeyDown(KeyCode::G);
    // The else-if keeps the press that starts a drop from also reaching FollowWithGhost in the
    // same frame; a later press does reach it, as its argument.
    if (dropPressed && canUseScroll && !dropStarted) {
        HideHand();
        InventorySlot1* slot = SelectedSlot();
        Item1* selected = slot ? slot->item.Get() : nullptr;
        // A turret goes through a ghost first; any other item, and an empty slot too, goes
        // straight to DropItem.
        if (selected && selected->GetComponent<Turret>()) {
            StartGhost("Drop started");
        } else {
            DropItem();
        }
    } else if (dropStarted) {
        FollowWithGhost(dropPressed);
    }
}

// A slot's item object can go without the slot being told (a network copy the room refused): the slot
// then shows nothing, and the hand drops what it held.
void Inventory1::ClearLostItems() {
    bool selectedLost = false;
    for (size_t i = 0; i < slots.size(); ++i) {
        InventorySlot1* slot = slots[i].Get();
        if (!slot || !slot->ShowsLostItem()) continue;
        slot->Clear();
        // The loop runs on after a find because several slots can lose their items in one frame.
        // The hand is refreshed once, after the loop, and only if the selected slot was among
        // them.
        selectedLost = selectedLost || static_cast<int>(i) == selectedSlot;
    }
    if (selectedLost) RefreshToolInHand();
}

void Inventory1::SelectSlot(int index) {
    // The wrap below counts with slotsAmount but the access uses slots, so the two must agree or
    // an index could run past the end. On a mismatch the selection, colours and hand stay as they
    // were.
    if (slotsAmount != static_cast<int>(slots.size()) || slots.empty()) {
        Debug::LogError("Hotbar '" + gameObject().GetName() + "' has " + std::to_string(slots.size()) +
                        " slots but slotsAmount is " + std::to_string(slotsAmount) + "; selection skipped.");
        return;
    }
    // With 5 slots, -1 becomes 4 and 5 becomes 0. This is no modulo: -3 also gives 4, and 7 gives
    // 0.
    if (index < 0) index = slotsAmount - 1;
    if (index >= slotsAmount) index = 0;

    const InventorySlot1* next = slots[static_cast<size_t>(index)].Get();
    const Item1* nextItem = next ? next->item.Get() : nullptr;
    // A ghost survives a turret or an empty slot, so a touch player can look at the hotbar meanwhile.
    if (nextItem && !nextItem->GetComponent<Turret>()) DestroyGhostObject();

    auto paint = [this](int at, const Color& colour) {
        if (at < 0 || at >= static_cast<int>(bgImages.size())) return;
        if (Image* background = bgImages[static_cast<size_t>(at)].Get()) background->color = colour;
    };
    // The old slot is painted before the new one, so selecting the same slot again leaves it in
    // the selected colour.
    paint(selectedSlot, InventorySlot1::kUnselected);
    paint(index, InventorySlot1::kSelected);
    selectedSlot = index;

    if (IItemCarrier* carrier = Carrier())
        carrier->AttachToolToCharacter(nextItem && nextItem->GetComponent<GunID>());
}

void Inventory1::SetSlotSelectionToItem(const Item1& itemToSelect) {
    if (!canUseScroll) return;
    for (size_t i = 0; i < slots.size(); ++i) {
        const InventorySlot1* slot = slots[i].Get();
        // Compares addresses, so an equal item in another slot does not match; an item in no slot
        // leaves the selection alone.
        if (slot && slot->item.Get() == &itemToSelect) {
            SelectSlot(static_cast<int>(i));
            return;
        }
    }
}

void Inventory1::Equip() { SelectSlot(0); }

// Leaves selectedSlot untouched, so selecting the same slot again decides afresh whether a tool is
// shown.
void Inventory1::HideHand() {
    if (IItemCarrier* carrier = Carrier()) carrier->AttachToolToCharacter(false);
}
