#pragma once

#include <glm/glm.hpp>

namespace platform {

// Linear RGBA, each part 0..1: white is (1, 1, 1, 1).
using Color = glm::vec4;

}  // namespace platform
