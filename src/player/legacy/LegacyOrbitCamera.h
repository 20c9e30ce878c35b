#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

// The legacy kit's orbit camera, on the camera object: it circles the player by the virtual look
// axes, keeps a pivot above the player and a camera offset from the pivot (both smoothed toward
// their targets), eases its field of view toward a target and pulls in in front of obstacles.
class LegacyOrbitCamera : public platform::Component {
public:
    platform::Ref<platform::Transform> player;
    glm::vec3 pivotOffset{0.0f, 1.7f, 0.0f};
    glm::vec3 camOffset{0.0f, 0.0f, -3.0f};
    float smooth = 10.0f;                  // how fast offsets and field of view follow, per second
    float horizontalAimingSpeed = 6.0f;    // degrees per frame at full axis
    float verticalAimingSpeed = 6.0f;
    float maxVerticalAngle = 30.0f;
    float minVerticalAngle = -60.0f;
    std::string horizontalAxis = "Mouse X";
    std::string verticalAxis = "Mouse Y";

    void Awake() override;
    void LateUpdate() override;

    // Current horizontal orbit angle in degrees.
    float GetH() const { return angleH; }
    float GetV() const { return angleV; }

    void SetTargetOffsets(const glm::vec3& newPivotOffset, const glm::vec3& newCamOffset);
    void ResetTargetOffsets();
    // While a custom (aiming) offset is in use the camera keeps it even with an obstacle behind:
    // it sits close to the character and pulling in would put it inside the character.
    void SetCustomOffset(bool custom) { isCustomOffset = custom; }
    bool IsCustomOffset() const { return isCustomOffset; }
    glm::vec3 GetTargetPivotOffset() const { return targetPivotOffset; }
    glm::vec3 GetTargetCamOffset() const { return targetCamOffset; }

    void SetFOV(float fov) { targetFOV = fov; }
    void ResetFOV() { targetFOV = defaultFOV; }
    float GetTargetFOV() const { return targetFOV; }
    float GetDefaultFOV() const { return defaultFOV; }

    void SetMaxVerticalAngle(float angle) { targetMaxVerticalAngle = angle; }
    void ResetMaxVerticalAngle() { targetMaxVerticalAngle = maxVerticalAngle; }
    float GetTargetMaxVerticalAngle() const { return targetMaxVerticalAngle; }

    // Distance between the current (smoothed) pivot offset and the given one.
    float GetCurrentPivotMagnitude(const glm::vec3& finalPivotOffset) const;
    glm::vec3 GetCurrentPivotOffset() const { return smoothPivotOffset; }

private:
    bool ViewBlocked(const glm::vec3& from, const glm::vec3& to) const;

    float angleH = 0.0f;
    float angleV = 0.0f;
    glm::vec3 smoothPivotOffset{0.0f};
    glm::vec3 smoothCamOffset{0.0f};
    glm::vec3 targetPivotOffset{0.0f};
    glm::vec3 targetCamOffset{0.0f};
    float defaultFOV = 60.0f;
    float targetFOV = 60.0f;
    float targetMaxVerticalAngle = 30.0f;
    bool isCustomOffset = false;
    bool reportedNoPlayer = false;
};
