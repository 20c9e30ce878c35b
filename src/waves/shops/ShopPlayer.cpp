/*
 * Gives the shops their access to the local player's score and to the guns in a hotbar. A slot
 * counts as holding a gun when its item's object carries a GunID, and both HoldsGun and RemoveGuns
 * rest on that test. Score and AddScore look the player up anew on each call, so they also answer
 * outside a room.
 */
#include "waves/shops/ShopPlayer.h"

#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"
#include "waves/shops/GunID.h"

using namespace platform;
using platform::net::NetworkClient;

namespace shop_player {

namespace {
// Bought guns wait far from the play area, hidden, until the hotbar shows them in the hand.
const glm::vec3 kGunParking{100.0f, 100.0f, 100.0f};

bool IsGun(const InventorySlot1& slot) { return slot.item && slot.item->gameObject().GetComponent<GunID>(); }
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
        // An item with the same id but no GunID does not count as held.
        if (slot && IsGun(*slot) && slot->item->id == itemId) return true;
    }
    return false;
}

void RemoveGuns(Inventory1& hotbar) {
    for (const auto& entry : hotbar.slots) {
        InventorySlot1* slot = entry.Get();
        if (!slot || !IsGun(*slot)) continue;
        // The amount is zeroed before UpdateUI so that it runs on the empty count, and Clear comes
        // last.
        slot->amount = 0;
        slot->UpdateUI();
        slot->Clear();
    }
}

GameObject* GiveGun(World& world, const std::string& templateName, Inventory1& hotbar) {
    GameObject* gun = world.GetService<NetworkClient>().Instantiate(templateName, kGunParking);
    if (!gun) {
        Debug::LogError("The gun '" + templateName + "' could not be created.");
        return nullptr;
    }
    gun->SetActive(false);
    auto* item = gun->GetComponent<Item1>();
    if (!item) {
        Debug::LogError("The gun '" + templateName + "' is no item; it is not added to the hotbar.");
        // The hidden copy already exists, so it is returned although no slot received it; nullptr
        // means only that creation failed.
        return gun;
    }
    hotbar.AddMaterial(*item);
    return gun;
}

}  // namespace shop_player
