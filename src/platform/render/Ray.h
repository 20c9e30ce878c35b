#pragma once

#include <glm/glm.hpp>

namespace platform {

// A half-line from an origin along a unit direction (camera rays, aim rays).
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace platform
