/*
 * Converts between screen pixels, viewport positions and world space for a perspective view, and
 * finds the main camera. The field of view, the transform's axes and the screen size are read
 * afresh on each call, so nothing has to be updated when one of them changes. The pixel form of
 * the ray conversion divides by the screen size and hands over to the viewport form.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"

namespace platform {

Camera* Camera::Main(World& world) {
    for (Camera* camera : world.FindObjectsOfType<Camera>()) {
        if (camera->enabled() && camera->gameObject().CompareTag("MainCamera")) return camera;
    }
    return nullptr;
}

Camera* Camera::Main() {
    World* world = World::Current();
    return world ? Main(*world) : nullptr;
}

glm::vec3 Camera::Forward() const { return transform().Forward(); }

int Camera::PixelWidth() const { return world().GetService<Screen>().Width(); }
int Camera::PixelHeight() const { return world().GetService<Screen>().Height(); }
// Cast before dividing, since whole numbers would turn 1920 / 1080 into 1.
float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }

Ray Camera::ViewportPointToRay(const glm::vec3& viewport) const {
    // Half the view height at distance 1: about 0.577 for 60 degrees. Viewport 0..1 becomes -1..1
    // times this, so (0.5, 0.5) gives no offset and the ray runs straight along Forward.
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float x = (viewport.x * 2.0f - 1.0f) * tanHalf * Aspect();
    const float y = (viewport.y * 2.0f - 1.0f) * tanHalf;
    const Transform& t = transform();
    const glm::vec3 direction = glm::normalize(t.Forward() + t.Right() * x + t.Up() * y);
    return Ray{t.GetPosition() + direction * nearClipPlane, direction};
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
    return ViewportPointToRay(glm::vec3(screen.x / static_cast<float>(PixelWidth()),
                                        screen.y / static_cast<float>(PixelHeight()), 0.0f));
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& worldPosition) const {
    const Transform& t = transform();
    const glm::vec3 local = worldPosition - t.GetPosition();
    const float z = glm::dot(local, t.Forward());
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // A point level with the camera would divide by zero below.
    if (std::fabs(z) < 1e-6f) return glm::vec3(0.0f, 0.0f, z);
    // Behind the camera z is negative, which mirrors x and y, so callers must look at the sign of
    // z before using the pixel position.
    const float x = glm::dot(local, t.Right()) / (z * tanHalf * Aspect());
    const float y = glm::dot(local, t.Up()) / (z * tanHalf);
    return glm::vec3((x + 1.0f) * 0.5f * static_cast<float>(PixelWidth()),
                     (y + 1.0f) * 0.5f * static_cast<float>(PixelHeight()), z);
}

}  // namespace platform
