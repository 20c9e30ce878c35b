#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/render/Color.h"
#include "platform/render/Ray.h"

namespace platform {

// A perspective camera looking along its object's +z. The main camera is the first enabled camera
// on an active object tagged "MainCamera", in creation order.
class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};

    static Camera* Main(World& world);
    static Camera* Main();  // of the current World

    glm::vec3 Forward() const;
    // Screen position in pixels (origin bottom left); z is ignored.
    Ray ScreenPointToRay(const glm::vec3& screenPosition) const;
    // Viewport position 0..1 on both axes.
    Ray ViewportPointToRay(const glm::vec3& viewportPosition) const;
    // Pixel position of a world point; z is its distance along the view direction.
    glm::vec3 WorldToScreenPoint(const glm::vec3& worldPosition) const;
    float Aspect() const;
    int PixelWidth() const;
    int PixelHeight() const;
};

}  // namespace platform
