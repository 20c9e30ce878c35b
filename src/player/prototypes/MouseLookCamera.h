#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

// Mouse look: the mouse turns the target object (yaw and a pitch held within straight up and down).
class MouseLookCamera : public platform::Component {
public:
    platform::Ref<platform::Transform> player;
    float sensitivity = 2.0f;

    void Start() override;
    void Update() override;

    float MouseX() const { return mouseX; }
    float MouseY() const { return mouseY; }

private:
    float mouseX = 0.0f;
    float mouseY = 0.0f;
};
