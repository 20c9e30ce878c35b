#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

// An orbit camera turned by the mouse that eases toward its place behind the target each physics
// step and stops short of walls in between.
class MoveCamera3rdPerson : public platform::Component {
public:
    platform::Ref<platform::Transform> player;
    float smoothSpeed = 0.125f;  // fraction of the remaining way per physics step
    glm::vec3 offset{0.0f};
    float rotateSpeed = 5.0f;

    void Start() override;
    void FixedUpdate() override;

    float MouseX() const { return mouseX; }
    float MouseY() const { return mouseY; }

private:
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
