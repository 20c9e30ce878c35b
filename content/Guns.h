#pragma once

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/render/Color.h"

namespace platform {
class World;
}

class GunID;

namespace content {

// One gun of the game. Its network template is the item a player carries; the character holds a
// model of every gun in its hand, in this table's order. The shops sell "Gun<id>" and the gun box
// shows "Gun<id>Display", which the game scene authors.
struct GunKind {
    std::string templateName;  // network template: item, tool of the gun kind, gun data, a box model
    std::string itemId;
    std::string itemName;
    std::string description;
    int gunId = 0;  // 0 is kept for melee weapons, which the animator tells apart
    float attackRange = 0.0f;
    int damage = 0;
    platform::Color colour;
};

// Every gun: the starter pistol first, then the guns of the shops by their id.
const std::vector<GunKind>& Guns();
// The pistol every player is given at the start.
const GunKind& StarterGun();

// Registers each gun's network template.
void RegisterGunTemplates(platform::World& world);

// Builds the model of `gun` held in the hand under `hand`, hidden, with its muzzle effect as its first
// child; returns its gun data.
GunID* BuildGunInHand(platform::Transform& hand, const GunKind& gun);

}  // namespace content
