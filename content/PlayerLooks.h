#pragma once

#include <vector>

#include "platform/render/Renderer.h"

namespace platform {
class Transform;
}  // namespace platform

namespace content {

// Builds the character's looks under `root`, one per upgrade level as in the character menu (a
// broader body and one more badge per level, in the default skin), look 0 shown and the others
// hidden, and returns their renderers. Each look is the renderer's own object, so that showing one
// look hides the others whole.
std::vector<platform::SkinnedMeshRenderer*> BuildCharacterLooks(platform::Transform& root);

}  // namespace content
