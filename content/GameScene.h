#pragma once

#include <glm/glm.hpp>

#include "content/MenuScenes.h"  // kGameScene, the name of the scene built here

namespace platform {
class World;
}

namespace content {

// Where the characters start, one point per player; a client takes the point of its actor number.
inline constexpr int kPlayerSpawnCount = 4;
glm::vec3 PlayerSpawnPoint(int actorNumber);

// Registers the game scene (the arena the waves are fought in) and the templates of everything in
// it that is not the player's.
void RegisterGameScene(platform::World& world);

}  // namespace content
