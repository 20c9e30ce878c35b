#pragma once

namespace platform {
class GameObject;
}

// The game's particle effects, authored once and added to the objects that show them.
namespace content::effects {

// The flash at a gun's muzzle: one short burst of hot sparks along the barrel, played per shot.
void AddMuzzleFlash(platform::GameObject& muzzle);

// A hit on an enemy: sparks thrown out from the point hit, falling, and a bright puff at their middle.
// Plays whenever the object is shown.
void AddHitSparks(platform::GameObject& hit);

// The glow of a power-up while it lasts: motes rising around its visual, in its colour.
enum class PowerUp { Sword, Shield };
void AddPowerUpGlow(platform::GameObject& visual, PowerUp kind);

}  // namespace content::effects
