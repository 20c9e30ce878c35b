#pragma once

#include <vector>

#include "platform/desktop/GlRenderer.h"

namespace platform {

class World;

// What the renderer needs of a World this frame: the main camera's view and every visible renderer.
// Returns false when the World has no main camera (nothing 3D to draw).
bool CollectScene(World& world, int screenHeight, CameraView& camera, std::vector<DrawItem>& items);

// The sun of the scene: an active object named "Directional Light" shines along its forward axis.
// False (direction untouched) when the scene has none.
bool SceneSunDirection(World& world, glm::vec3& direction);

}  // namespace platform
