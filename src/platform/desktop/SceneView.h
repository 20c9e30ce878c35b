#pragma once

#include <vector>

#include "platform/desktop/GlRenderer.h"

namespace platform {

class Camera;
class Canvas;
class World;

// What the renderer needs of a World this frame: the main camera's view, every visible renderer and
// every live particle. Renderers under a canvas with a camera of its own are left to that canvas.
// Returns false when the World has no main camera (nothing 3D to draw).
bool CollectScene(World& world, int screenHeight, CameraView& camera, std::vector<DrawItem>& items,
                  ParticleQuads& particles);

// The view of a camera that is not the main one.
CameraView ViewOf(const Camera& camera);

// The visible renderers under a canvas, drawn with the canvas's own camera over its pictures.
void CollectCanvasModels(const Canvas& canvas, int screenHeight, const CameraView& camera,
                         std::vector<DrawItem>& items);

// The sun of the scene: an active object named "Directional Light" shines along its forward axis.
// False (direction untouched) when the scene has none.
bool SceneSunDirection(World& world, glm::vec3& direction);

}  // namespace platform
