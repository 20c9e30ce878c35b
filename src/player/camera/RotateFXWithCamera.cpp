/*
 * Slerps its object's rotation toward the camera's by rotationSpeed times the frame time: at speed
 * 1 and a 0.02 s frame, it covers 2% of the remaining turn.
 */
#include "player/camera/RotateFXWithCamera.h"

#include "platform/core/World.h"
#include "platform/math/Quaternion.h"

using namespace platform;

void RotateFXWithCamera::Update() {
    const Transform* camera = cameraTransform.Get();
    if (!camera) {
        if (!reportedNoCamera_) {
            reportedNoCamera_ = true;
            world().GetLog().Error("RotateFXWithCamera on \"" + name() + "\" has no camera to turn toward.");
        }
        return;
    }
    transform().SetRotation(
        Slerp(transform().GetRotation(), camera->GetRotation(), rotationSpeed * world().DeltaTime()));
}
