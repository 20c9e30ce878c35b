// Dropping from the hotbar: one unit becomes a new object in front of the player. Tools and turrets
// are made for every client of the room; everything else only here. A carried object of the room (a
// gun made for the hand) leaves the room with its last unit, so that the room keeps only the new one.
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/ItemDrop.h"
#include "items/PlayerNotice.h"
#include "items/hotbar/GlobalItemDescription.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkView.h"
#include "platform/render/Camera.h"
#include "waves/director/RoomCache.h"

using namespace platform;

bool Inventory1::DropPoint(glm::vec3& point) const {
    const Transform* owner = player.Get();
    if (!owner) {
        Debug::LogError("Hotbar '" + gameObject().GetName() + "' has no player to drop in front of.");
        return false;
    }
    glm::vec3 forward = owner->Forward();
    if (Camera* camera = Camera::Main(world())) {
        forward = camera->Forward();
    } else {
        Debug::LogWarning("No main camera: dropping along the player's forward instead.");
    }
    // Along the ground: a camera looking down over the player's shoulder would otherwise put the point
    // under the ground, where a drop is lost and the placement ray meets nothing.
    forward.y = 0.0f;
    const float along = glm::length(forward);
    forward = along > 1e-4f ? forward / along : owner->Forward();
    point = owner->GetPosition() + kDropReach * forward + glm::vec3(0.0f, 1.0f, 0.0f);
    return true;
}

// A stack of 3 becomes 2 and returns early; a stack of 1 becomes 0 and the slot is cleared. Call
// it after CarryStateOver, which still reads the item held in the slot.
void Inventory1::TakeDroppedUnit(InventorySlot1& slot, bool hidePopup) {
    slot.amount -= 1;
    slot.UpdateUI();
    if (slot.amount > 0) return;
    Debug::Log("Clear ");
    slot.Clear();
    if (!hidePopup) return;
    if (GlobalItemDescription* panel = GlobalItemDescription::Instance()) panel->HideMobileDropUI();
}

void Inventory1::ReleaseFromTheRoom(Item1& dropped) {
    if (!IsKeptByTheRoom(dropped.gameObject()) || Holds(dropped)) return;
    RemoveFromRoom(dropped.gameObject());
}

void Inventory1::DropItem() {
    HideHand();
    if (!canUseScroll) return;
    InventorySlot1* slot = SelectedSlot();
    Item1* dropped = slot ? slot->item.Get() : nullptr;
    if (!dropped) return;

    const bool networked = DropsForTheRoom(*dropped);
    glm::vec3 at;
    if (networked && ghostObj) {
        at = ghostObj->transform().GetPosition();
    } else if (!DropPoint(at)) {
        return;
    }
    GameObject* made = DropCopyOf(world(), *dropped, 1, at, networked);
    if (!made) return;  // logged; the unit stays
    TakeDroppedUnit(*slot, true);
    // Until the room has kept the copy, the dropped item stays in the room, set aside.
    if (networked && AwaitRoomAnswer(*made, *dropped, 1, true)) return;
    ReleaseFromTheRoom(*dropped);
}

bool Inventory1::AwaitRoomAnswer(const GameObject& copy, Item1& original, int units, bool releaseWhenKept) {
    const auto* view = copy.GetComponent<net::NetworkView>();
    if (!view || view->ViewId() == 0) return false;
    roomDrops_.push_back({view->ViewId(), &original, units, releaseWhenKept});
    return true;
}

void Inventory1::OnInstantiationAccepted(int viewId) {
    for (auto it = roomDrops_.begin(); it != roomDrops_.end(); ++it) {
        if (it->viewId != viewId) continue;
        const RoomDrop kept = *it;
        roomDrops_.erase(it);
        if (Item1* item = kept.item.Get(); item && kept.releaseWhenKept) ReleaseFromTheRoom(*item);
        return;
    }
}

void Inventory1::OnInstantiationRefused(int viewId, net::ErrorCode, const std::string&) {
    for (auto it = roomDrops_.begin(); it != roomDrops_.end(); ++it) {
        if (it->viewId != viewId) continue;
        const RoomDrop refused = *it;
        roomDrops_.erase(it);
        if (!refused.item) return;
        TellPlayer(world(), "The room has no space for the " + refused.item->itemName + " right now; it stays with you.");
        returning_.push_back(refused);
        BringBackRefusedDrops();
        return;
    }
}

void Inventory1::BringBackRefusedDrops() {
    bool placed = false;
    for (auto it = returning_.begin(); it != returning_.end();) {
        Item1* item = it->item.Get();
        const int stored = item ? StoreUnits(*item, it->units) : 0;
        placed = placed || stored > 0;
        it->units -= stored;
        it = !item || it->units <= 0 ? returning_.erase(it) : it + 1;
    }
    if (placed) RefreshToolInHand();
}

void Inventory1::DropMaterial(int slotIndex) {
    Debug::Log("Dropping");
    if (slotIndex < 0 || slotIndex >= static_cast<int>(slots.size())) {
        Debug::LogError("Inventory '" + gameObject().GetName() + "' has no slot " +
                        std::to_string(slotIndex) + " to drop from.");
        return;
    }
    InventorySlot1* slot = slots[static_cast<size_t>(slotIndex)].Get();
    Item1* dropped = slot ? slot->item.Get() : nullptr;
    if (!dropped) return;
    glm::vec3 at;
    if (!DropPoint(at)) return;
    if (!DropCopyOf(world(), *dropped, 1, at, false)) return;  // logged; the unit stays
    TakeDroppedUnit(*slot, false);
    ReleaseFromTheRoom(*dropped);
}
