#pragma once

#include <optional>
#include <string>

#include "items/Item1.h"

class Inventory1;

namespace platform {
class World;
}

// The turret as an item: what the hotbar carries and places, and what a player takes back from where
// it stands. A carried turret is a hidden local copy that keeps its health; placing it makes a network
// object of the player who placed it, and taking it back removes that object from the room, so the
// room keeps no turret that stands nowhere.
class TurretItem : public Item1 {
public:
    void Awake() override;
    // Takes the placed turret into the interactor's hotbar with the health it has left.
    void Interact(platform::GameObject& go) override;
    // Receiver of "UpdateGO": a turret taken by another player is hidden everywhere and removed from
    // the room by its owner.
    void UpdateGO(bool enable);
};

// Puts a turret made from `templateName` into `inventory` as a hidden local copy, with `health` or
// else the template's own. With no room, or a template that makes no turret item, nothing is added:
// false, with what to tell the player in `why`.
bool CarryTurret(platform::World& world, const std::string& templateName, std::optional<float> health,
                 Inventory1& inventory, std::string& why);
