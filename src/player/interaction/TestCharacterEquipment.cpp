// What the interaction component shows in the hand, and whether it holds a gun.
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/ToolStats.h"
#include "platform/log/Log.h"
#include "player/interaction/TestCharacterController.h"
#include "player/locomotion/ThirdPersonControllerV2.h"

using namespace platform;

namespace {
// The item of slot `index`, or nullptr for a missing inventory, an index out of range or an empty slot.
Item1* ItemAt(const Inventory1* inventory, int index) {
    // The sign is tested before the cast, since -1 would turn into a huge unsigned number. With 8
    // slots, index 7 passes and 8 gives nullptr.
    if (!inventory || index < 0 || static_cast<size_t>(index) >= inventory->slots.size()) return nullptr;
    const InventorySlot1* slot = inventory->slots[static_cast<size_t>(index)].Get();
    return slot ? slot->item.Get() : nullptr;
}

// Goes by the tool type alone. Which model to show is read from GunID instead, so an item can have
// one without the other.
bool IsGunTool(const Item1& item) {
    const auto* tool = item.GetComponent<ToolStats>();
    return tool && tool->tooltype == ToolStats::ToolType::gun;
}
}  // namespace

bool TestCharacterController::HasGun() {
    // This way out leaves the animator as ShowGunFromHotbar set it.
    if (hasGunWindows) return true;
    const Item1* inHand = ItemAt(otherInventory.Get(), 0);
    const bool gun = inHand && IsGunTool(*inHand);
    SetAnimatorBool("hasGun", gun);
    return gun;
}

void TestCharacterController::HideHandModels() {
    for (const auto& entry : gunsInHandle) {
        if (GunID* gun = entry.Get()) gun->gameObject().SetActive(false);
    }
    hasItemHandle = false;
}

void TestCharacterController::ShowGunToRoom(ThirdPersonControllerV2& controller, int gunID) {
    controller.AttachGun(gunID);
    gunShownToRoom_ = true;
}

// The other copies, and later joiners, were shown a gun that this hand no longer holds.
void TestCharacterController::ShowEmptyHandToRoom() {
    ThirdPersonControllerV2* controller = mainController.Get();
    if (!gunShownToRoom_ || !controller) return;
    controller->DetachGun();
    gunShownToRoom_ = false;
}

void TestCharacterController::AttachToolToCharacter(bool isMouseWheel) {
    if (isMouseWheel) {
        ShowGunFromHotbar();
    } else {
        ShowItemFromHandSlot();
    }
}

// The models are hidden here at once; AttachGun shows the gun on every client, and so does an emptied
// hand once a gun was shown there.
void TestCharacterController::ShowGunFromHotbar() {
    const Transform* hand = handle.Get();
    if (hand && hand->ChildCount() > 0) HideHandModels();
    const Inventory1* hotbar = inventory.Get();
    Item1* selected = hotbar ? ItemAt(hotbar, hotbar->selectedSlot) : nullptr;
    const GunID* gun = selected ? selected->GetComponent<GunID>() : nullptr;
    ThirdPersonControllerV2* controller = mainController.Get();
    if (gun && controller) {
        ShowGunToRoom(*controller, gun->ID);
        Debug::Log("gun attached!!!");
        SetAnimatorBool("isMele", gun->ID == 0);
        SetAnimatorBool("hasGun", true);
        PlayAnimatorState("RifleIdle");
        hasItemHandle = true;
        hasGunWindows = true;
        return;
    }
    if (gun) Debug::LogError("'" + gameObject().GetName() + "' has no character to show the gun on.");
    hasGunWindows = false;
    SetAnimatorBool("hasGun", false);
    ShowEmptyHandToRoom();
}

void TestCharacterController::ShowItemFromHandSlot() {
    hasGunWindows = false;
    const Transform* hand = handle.Get();
    if (!hand) return;
    Item1* inHand = ItemAt(otherInventory.Get(), 0);
    if (!inHand) {
        if (hand->ChildCount() > 0) HideHandModels();
        ShowEmptyHandToRoom();
        return;
    }
    if (hasItemHandle) return;
    const GunID* gun = inHand->GetComponent<GunID>();
    if (!gun) return;  // only guns have a model in the hand
    ThirdPersonControllerV2* controller = mainController.Get();
    if (!controller) {
        Debug::LogError("'" + gameObject().GetName() + "' has no character to show the gun on.");
        return;
    }
    ShowGunToRoom(*controller, gun->ID);
    if (IsGunTool(*inHand)) PlayAnimatorState("RifleIdle");
    hasItemHandle = true;
}
