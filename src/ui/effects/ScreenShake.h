#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"

// Shakes its object's local position in x and y for a moment, then puts it back where it stood
// before the first frame.
class ScreenShake : public platform::Component {
public:
    float shakeDuration = 0.2f;   // seconds
    float shakeMagnitude = 0.4f;  // largest offset on each axis
    glm::vec3 originalPosition{0.0f};

    void Awake() override;
    void Start() override;

    void Shake();

private:
    platform::Routine ShakeRoutine();
};
