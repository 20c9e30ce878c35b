/*
 * Places the camera in LateUpdate, so it follows where the player has already moved in this frame.
 * Yaw alone turns the pivot offset, while yaw and pitch together turn the camera offset, which
 * keeps the pivot steady as the view tilts. The setters change only target values; LateUpdate
 * eases the smoothed ones toward them, and Awake makes both equal so that nothing drifts in at the
 * start.
 */
#include "player/legacy/LegacyOrbitCamera.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/VirtualInput.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

using namespace platform;

void LegacyOrbitCamera::Awake() {
    smoothPivotOffset = targetPivotOffset = pivotOffset;
    smoothCamOffset = targetCamOffset = camOffset;
    // Without a Camera component the default stays at 60, and ResetFOV goes back to that.
    if (const Camera* camera = GetComponent<Camera>()) defaultFOV = camera->fieldOfView;
    targetFOV = defaultFOV;
    targetMaxVerticalAngle = maxVerticalAngle;
    if (const Transform* target = player.Get()) {
        angleH = target->GetEulerAngles().y;
        transform().SetPosition(target->GetPosition() + Euler(0, angleH, 0) * pivotOffset +
                                Euler(0, angleH, 0) * camOffset);
        transform().SetRotation(Euler(0, angleH, 0));
    }
}

void LegacyOrbitCamera::LateUpdate() {
    const Transform* target = player.Get();
    if (!target) {
        if (!reportedNoPlayer) {
            reportedNoPlayer = true;
            world().GetLog().Error("LegacyOrbitCamera on \"" + name() + "\" has no player to follow.");
        }
        return;
    }
    const float dt = world().DeltaTime();
    const auto& input = world().GetService<VirtualInput>();
    angleH += Clamp(input.GetAxis(horizontalAxis), -1.0f, 1.0f) * horizontalAimingSpeed;
    angleV += Clamp(input.GetAxis(verticalAxis), -1.0f, 1.0f) * verticalAimingSpeed;
    // The upper limit is the adjustable one, so lowering it from 30 to 10 brings an angle of 25
    // down to 10 in the same frame, without easing.
    angleV = Clamp(angleV, minVerticalAngle, targetMaxVerticalAngle);

    const glm::quat yaw = Euler(0, angleH, 0);
    const glm::quat aim = Euler(-angleV, angleH, 0);
    transform().SetRotation(aim);

    if (Camera* camera = GetComponent<Camera>()) {
        camera->fieldOfView = Lerp(camera->fieldOfView, targetFOV, smooth * dt);
    }

    // Pull in toward the pivot while something stands between it and the wanted place.
    const glm::vec3 pivot = target->GetPosition() + yaw * targetPivotOffset;
    // Shortening a copy leaves targetCamOffset alone, so the camera eases back out once the view
    // is clear.
    glm::vec3 wantedCamOffset = targetCamOffset;
    if (!isCustomOffset) {
        // A z of -3 is tried first, then -2.5 and so on, until the view is clear or z reaches 0.
        // The min keeps -0.2 from becoming 0.3, past the pivot.
        while (wantedCamOffset.z < 0.0f && ViewBlocked(pivot, pivot + aim * wantedCamOffset)) {
            wantedCamOffset.z = std::min(0.0f, wantedCamOffset.z + 0.5f);
        }
    }

    smoothPivotOffset = Lerp(smoothPivotOffset, targetPivotOffset, smooth * dt);
    smoothCamOffset = Lerp(smoothCamOffset, wantedCamOffset, smooth * dt);
    transform().SetPosition(target->GetPosition() + yaw * smoothPivotOffset + aim * smoothCamOffset);
}

bool LegacyOrbitCamera::ViewBlocked(const glm::vec3& from, const glm::vec3& to) const {
    RaycastHit hit;
    auto& physics = world().GetService<PhysicsWorld>();
    if (!physics.Linecast(from, to, &hit, kDefaultRaycastLayers, QueryTriggerInteraction::Ignore)) return false;
    // The player's own colliders never block the view.
    const Transform* hitTransform = hit.transform();
    const Transform* target = player.Get();
    return !(hitTransform && target && (hitTransform == target || hitTransform->IsChildOf(*target)));
}

void LegacyOrbitCamera::SetTargetOffsets(const glm::vec3& newPivotOffset, const glm::vec3& newCamOffset) {
    targetPivotOffset = newPivotOffset;
    targetCamOffset = newCamOffset;
}

void LegacyOrbitCamera::ResetTargetOffsets() {
    targetPivotOffset = pivotOffset;
    targetCamOffset = camOffset;
}

float LegacyOrbitCamera::GetCurrentPivotMagnitude(const glm::vec3& finalPivotOffset) const {
    return Magnitude(finalPivotOffset - smoothPivotOffset);
}
