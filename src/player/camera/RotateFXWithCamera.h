#pragma once

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

// Turns an effect object toward the camera's rotation a little every frame, so that flat effects
// keep facing the view without snapping.
class RotateFXWithCamera : public platform::Component {
public:
    platform::Ref<platform::Transform> cameraTransform;
    float rotationSpeed = 1.0f;  // fraction of the remaining turn per second (at most all of it)

    void Update() override;

private:
    bool reportedNoCamera_ = false;
};
