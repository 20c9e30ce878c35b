#pragma once

#include <cstdint>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "player/camera/FixedTouchField.h"

namespace platform::net {
class NetworkView;
}

// The owner's orbit camera: after every frame's updates it turns around `target` by the touch
// field's drag (or the mouse axes), keeps out of walls, smooths its motion and looks at the target.
// Lives on the character's own camera object; it moves only on the copy this device owns.
class MyCamera : public platform::Component {
public:
    platform::Ref<platform::Transform> target;  // the character it orbits and looks at

    float yAxis = 0.0f;                // accumulated yaw in degrees, never wrapped
    float xAxis = 0.0f;                // pitch in degrees, kept in [rotationMin, rotationMax]
    float rotationSensitivity = 8.0f;  // degrees per pixel of drag or unit of mouse axis
    float rotationMin = -22.0f;
    float rotationMax = 80.0f;

    float smoothTime = 0.07f;          // rotation smoothing, seconds
    float smoothTimePosition = 0.07f;  // position smoothing, seconds
    glm::vec3 targetRotation{0.0f};    // smoothed Euler angles (pitch, yaw, 0)
    glm::vec3 currentVel{0.0f};

    bool enableMobileInputs = false;  // touch field drag (true) or mouse axes (false)
    platform::Ref<FixedTouchField> touchField;

    float maxDistance = 6.0f;       // greatest distance from the target after a wall pull-in
    glm::vec3 initialOffset{0.0f};  // camera minus target position, taken at the start
    glm::vec3 desiredPosition{0.0f};
    glm::vec3 positionSmoothDampVelocity{0.0f};
    // Layers the camera may not pass through. Nothing until authored: the character's own layer
    // must stay out of it, since the wall ray starts inside the character.
    uint32_t collisionMask = 0;

    static constexpr float kWallClearance = 0.1f;

    void Start() override;
    void LateUpdate() override;

private:
    bool RunsHere() const;
    void ReadInput();
    void PullInFromWalls(const glm::vec3& pivot);

    platform::Ref<platform::net::NetworkView> ownerView_;
    bool offsetTaken_ = false;
    bool reportedNoTarget_ = false;
    bool reportedNoTouchField_ = false;
};
