#pragma once

#include "platform/core/Component.h"

// Lowers the render scale of the 3D view when frames come faster than the target rate and raises it
// back toward the maximum when they slow down, easing toward the target by a fraction of the gap.
// The scale is the device's render pipeline setting, shared by every camera.
class DynamicResolution : public platform::Component {
public:
    float minRenderScale = 0.4f;
    float maxRenderScale = 1.0f;
    float targetFPS = 60.0f;
    float scaleChangeSpeed = 0.1f;
    float currentRenderScale = 1.0f;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetRenderScale(float scale);
};
