#pragma once

#include <string>

#include "platform/core/World.h"

class Inventory1;
class InventorySlot1;

namespace platform {
class Text;
}

// What both gun shops do with the local player: its match score, the guns in its hotbar, and telling
// it why a sale did not happen.
namespace shop_player {

// The local player's score, or -1 outside a room.
int Score(platform::World& world);
// Adds `delta` to the local player's score; false outside a room.
bool AddScore(platform::World& world, int delta);
// True when the slot holds a gun (an item with gun data).
bool IsGun(const InventorySlot1& slot);
// True when a hotbar slot holds a gun whose item id is `itemId`.
bool HoldsGun(const Inventory1& hotbar, const std::string& itemId);
// Tells the player standing at a shop: on the shop's hint label when it has one, and in the log.
void Tell(platform::Text* hint, const std::string& text);

}  // namespace shop_player
