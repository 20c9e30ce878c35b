#pragma once

namespace platform {
class World;
}

namespace content {

// The turret a player buys at the turret rack, carries in the hotbar and places with the ghost.
inline constexpr const char* kTurretTemplate = "Turret";
inline constexpr const char* kTurretItemId = "turret";
inline constexpr int kTurretPrice = 600;

// Registers the turret's template: the turret itself with its item, a base and a turning cannon.
void RegisterTurretTemplate(platform::World& world);

}  // namespace content
