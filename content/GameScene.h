#pragma once

#include <glm/glm.hpp>

namespace platform {
class World;
}

namespace content {

// The room's game scene: the arena the waves are fought in.
inline constexpr const char* kGameScene = "MainSceneTest";

// The layer of everything a character stands on (its ground check looks for it).
inline constexpr int kGroundLayer = 8;
inline constexpr const char* kGroundLayerName = "Ground";

// Where the characters start, one point per player; a client takes the point of its actor number.
inline constexpr int kPlayerSpawnCount = 4;
glm::vec3 PlayerSpawnPoint(int actorNumber);

// Registers the game scene and the templates of everything in it that is not the player's.
void RegisterGameScene(platform::World& world);

}  // namespace content
