#include "waves/shops/GunHandOver.h"

#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "waves/director/RoomCache.h"
#include "waves/shops/ShopPlayer.h"

using namespace platform;

namespace {
// Bought guns wait far from the play area, hidden, until the hotbar shows them in the hand.
const glm::vec3 kGunParking{100.0f, 100.0f, 100.0f};

using shop_player::IsGun;

bool HoldsAnyGun(const Inventory1& hotbar) {
    for (const auto& entry : hotbar.slots) {
        if (const InventorySlot1* slot = entry.Get(); slot && IsGun(*slot)) return true;
    }
    return false;
}

}  // namespace

bool GunHandOver::Give(World& world, const std::string& templateName, Inventory1& hotbar, OldGuns oldGuns,
                       std::string& why) {
    if (Pending()) {
        why = "The " + gunName_ + " is still on its way to you.";
        return false;
    }
    const GameObject* prototype = world.Prototype(templateName);
    const Item1* sold = prototype ? prototype->GetComponent<Item1>() : nullptr;
    if (!sold) {
        why = "The gun '" + templateName + "' is no item template.";
        return false;
    }
    // The old guns' slots count as free only when they are emptied for the new one.
    if (!hotbar.CanAdd(*sold) && !(oldGuns == OldGuns::Replace && HoldsAnyGun(hotbar))) {
        why = "No room in the hotbar for the " + sold->itemName + ".";
        return false;
    }
    GameObject* gun = world.GetService<net::NetworkClient>().Instantiate(templateName, kGunParking);
    if (!gun) {
        why = "The " + sold->itemName + " could not be made.";
        return false;
    }
    gun->SetActive(false);
    auto* item = gun->GetComponent<Item1>();
    if (!item) {
        RemoveFromRoom(*gun);
        why = "The gun '" + templateName + "' came without its item.";
        return false;
    }
    std::vector<SetAside> setAside;
    if (oldGuns == OldGuns::Replace) setAside = SetGunsAside(hotbar);
    if (!hotbar.AddMaterial(*item)) {
        RemoveFromRoom(*gun);
        PutBack(hotbar, setAside);
        why = "The " + sold->itemName + " did not fit in the hotbar.";
        return false;
    }
    viewId_ = gun->GetComponent<net::NetworkView>()->ViewId();
    gunName_ = sold->itemName;
    hotbar_ = &hotbar;
    given_ = item;
    givenSlot_ = nullptr;
    for (const auto& entry : hotbar.slots) {
        if (InventorySlot1* slot = entry.Get(); slot && slot->item.Get() == item) givenSlot_ = slot;
    }
    setAside_ = std::move(setAside);
    return true;
}

// A gun this player owns leaves the room once the new one is kept; one picked up from another player
// stays hidden where it is, its owner's to remove.
bool GunHandOver::Accepted(int viewId) {
    if (!Pending() || viewId != viewId_) return false;
    const Inventory1* hotbar = hotbar_.Get();
    for (const SetAside& old : setAside_) {
        Item1* gun = old.gun.Get();
        // Another shop's refused gun may have put it back meanwhile.
        if (gun && !(hotbar && hotbar->Holds(*gun))) RemoveFromRoom(gun->gameObject());
    }
    Forget();
    return true;
}

bool GunHandOver::Refused(int viewId) {
    if (!Pending() || viewId != viewId_) return false;
    if (Inventory1* hotbar = hotbar_.Get()) {
        // The copy is destroyed at the end of this frame; its slot is emptied now, whichever it is.
        for (const auto& entry : hotbar->slots) {
            InventorySlot1* slot = entry.Get();
            if (!slot) continue;
            const bool holdsIt =
                given_ ? slot->item.Get() == given_.Get() : slot == givenSlot_.Get() && !slot->item;
            if (holdsIt && slot->amount > 0) slot->Clear();
        }
        PutBack(*hotbar, setAside_);
    }
    Forget();
    return true;
}

std::string GunHandOver::RefusalText(net::ErrorCode code) const {
    const std::string gun = gunName_.empty() ? "gun" : gunName_;
    if (code == net::ErrorCode::LimitReached) return "The room has no space for the " + gun + " right now.";
    return "The room refused the " + gun + ".";
}

std::vector<GunHandOver::SetAside> GunHandOver::SetGunsAside(Inventory1& hotbar) {
    std::vector<SetAside> guns;
    for (const auto& entry : hotbar.slots) {
        InventorySlot1* slot = entry.Get();
        if (!slot || !IsGun(*slot)) continue;
        guns.push_back(SetAside{slot, slot->item, slot->amount});
        slot->Clear();
    }
    return guns;
}

// Each gun goes back to its own slot when that is still free, else wherever it fits.
void GunHandOver::PutBack(Inventory1& hotbar, const std::vector<SetAside>& guns) {
    for (const SetAside& old : guns) {
        Item1* gun = old.gun.Get();
        if (!gun || hotbar.Holds(*gun)) continue;
        InventorySlot1* slot = old.slot.Get();
        if (slot && slot->IsEmpty()) {
            slot->AddUnits(*gun, old.amount);
        } else if (hotbar.StoreUnits(*gun, old.amount) < old.amount) {
            Debug::LogWarning("No room in the hotbar to put the '" + gun->id + "' back; it stays hidden.");
        }
    }
    hotbar.RefreshToolInHand();
}

void GunHandOver::Forget() {
    viewId_ = 0;
    hotbar_ = nullptr;
    given_ = nullptr;
    givenSlot_ = nullptr;
    setAside_.clear();
}
