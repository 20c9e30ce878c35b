#pragma once

#include <string>

#include "platform/core/World.h"

class Inventory1;
class Item1;

namespace platform {
class Text;
}

// What both gun shops do with the local player: its match score and its hotbar's guns.
namespace shop_player {

// The local player's score, or -1 outside a room.
int Score(platform::World& world);
// Adds `delta` to the local player's score; false outside a room.
bool AddScore(platform::World& world, int delta);
// True when a hotbar slot holds a gun whose item id is `itemId`.
bool HoldsGun(const Inventory1& hotbar, const std::string& itemId);
// Empties every hotbar slot that holds a gun. A gun this player owns leaves the room with it; one
// picked up from another player stays hidden where it is, its owner's to remove.
void RemoveGuns(Inventory1& hotbar);

// What a new gun does to the guns already in the hotbar.
enum class OldGuns { Replace, Keep };

// Network-instantiates the gun template out of sight, hides the copy and puts its item in the hotbar
// (which also puts it in the hand), after removing the hotbar's guns with `Replace`. With no room for
// it, or when it cannot be made, nothing changes and the old guns stay: false, with what to tell the
// player in `why`.
bool GiveGun(platform::World& world, const std::string& templateName, Inventory1& hotbar, OldGuns oldGuns,
             std::string& why);

// Tells the player standing at a shop: on the shop's hint label when it has one, and in the log.
void Tell(platform::Text* hint, const std::string& text);

}  // namespace shop_player
