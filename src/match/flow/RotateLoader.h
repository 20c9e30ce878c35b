#pragma once

#include "platform/core/Component.h"

// The overlay's spinner: turns about its own forward axis.
class RotateLoader : public platform::Component {
public:
    float rotationSpeed = 90.0f;  // degrees per second

    void Update() override;
};
