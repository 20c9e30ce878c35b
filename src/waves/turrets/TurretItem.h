#pragma once

#include <string>

#include "items/Item1.h"

class Inventory1;

namespace platform {
class World;
}

// The turret as an item: what the hotbar carries and places, and what a player takes back from where
// it stands. A carried turret is a hidden local copy that keeps its health; placing it makes a network
// object of the player who placed it, and taking it back (the pickup of any network-instantiated item)
// removes that object from the room, so the room keeps no turret that stands nowhere.
class TurretItem : public Item1 {};

// Puts a new turret made from `templateName` into `inventory` as a hidden local copy. With no room, or
// a template that makes no turret item, nothing is added: false, with what to tell the player in `why`.
bool CarryTurret(platform::World& world, const std::string& templateName, Inventory1& inventory,
                 std::string& why);
