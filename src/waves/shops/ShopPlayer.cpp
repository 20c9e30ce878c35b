#include "waves/shops/ShopPlayer.h"

#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/ui/Graphic.h"
#include "waves/director/RoomCache.h"
#include "waves/shops/GunID.h"

using namespace platform;
using platform::net::NetworkClient;

namespace shop_player {

namespace {
// Bought guns wait far from the play area, hidden, until the hotbar shows them in the hand.
const glm::vec3 kGunParking{100.0f, 100.0f, 100.0f};

bool IsGun(const InventorySlot1& slot) { return slot.item && slot.item->gameObject().GetComponent<GunID>(); }

bool HoldsAnyGun(const Inventory1& hotbar) {
    for (const auto& entry : hotbar.slots) {
        if (const InventorySlot1* slot = entry.Get(); slot && IsGun(*slot)) return true;
    }
    return false;
}
}  // namespace

int Score(World& world) {
    net::Player* me = world.GetService<NetworkClient>().LocalPlayer();
    return me ? me->Score() : -1;
}

bool AddScore(World& world, int delta) {
    net::Player* me = world.GetService<NetworkClient>().LocalPlayer();
    if (!me) return false;
    me->AddScore(delta);
    return true;
}

bool HoldsGun(const Inventory1& hotbar, const std::string& itemId) {
    for (const auto& entry : hotbar.slots) {
        const InventorySlot1* slot = entry.Get();
        if (slot && IsGun(*slot) && slot->item->id == itemId) return true;
    }
    return false;
}

void RemoveGuns(Inventory1& hotbar) {
    for (const auto& entry : hotbar.slots) {
        InventorySlot1* slot = entry.Get();
        if (!slot || !IsGun(*slot)) continue;
        GameObject& gun = slot->item->gameObject();
        slot->amount = 0;
        slot->UpdateUI();
        slot->Clear();
        RemoveFromRoom(gun);
    }
}

bool GiveGun(World& world, const std::string& templateName, Inventory1& hotbar, OldGuns oldGuns,
             std::string& why) {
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
    GameObject* gun = world.GetService<NetworkClient>().Instantiate(templateName, kGunParking);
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
    if (oldGuns == OldGuns::Replace) RemoveGuns(hotbar);
    if (!hotbar.AddMaterial(*item)) {
        RemoveFromRoom(*gun);
        why = "The " + sold->itemName + " did not fit in the hotbar.";
        return false;
    }
    return true;
}

void Tell(Text* hint, const std::string& text) {
    Debug::LogWarning(text);
    if (hint) hint->text = text;
}

}  // namespace shop_player
