/*
 * Small helpers through which a shop reads and changes the local player's score, looks for a gun
 * in a hotbar and reports a failed sale. They keep no state: each score call fetches the local
 * player again from the network client.
 */
#include "waves/shops/ShopPlayer.h"

#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/ui/Graphic.h"
#include "waves/shops/GunID.h"

using namespace platform;
using platform::net::NetworkClient;

namespace shop_player {

bool IsGun(const InventorySlot1& slot) { return slot.item && slot.item->gameObject().GetComponent<GunID>(); }

int Score(World& world) {
    net::Player* me = world.GetService<NetworkClient>().LocalPlayer();
    // Being below zero, -1 fails a "score < price" test even for a price of 0.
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

void Tell(Text* hint, const std::string& text) {
    Debug::LogWarning(text);
    if (hint) hint->text = text;
}

}  // namespace shop_player
