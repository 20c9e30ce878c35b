#pragma once

#include <string>

#include "platform/core/World.h"

class Inventory1;
class Item1;

// What both gun shops do with the local player: its match score and its hotbar's guns.
namespace shop_player {

// The local player's score, or -1 outside a room.
int Score(platform::World& world);
// Adds `delta` to the local player's score; false outside a room.
bool AddScore(platform::World& world, int delta);
// True when a hotbar slot holds a gun whose item id is `itemId`.
bool HoldsGun(const Inventory1& hotbar, const std::string& itemId);
// Empties every hotbar slot that holds a gun.
void RemoveGuns(Inventory1& hotbar);
// Network-instantiates the gun template out of sight, hides the copy and puts its item in the hotbar
// (which also puts it in the hand). Returns the copy, or nullptr after logging.
platform::GameObject* GiveGun(platform::World& world, const std::string& templateName, Inventory1& hotbar);

}  // namespace shop_player
