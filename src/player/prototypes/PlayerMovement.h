#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Rigidbody;
}

// Moves its rigid body along the input axes at a fixed speed, diagonals included.
class PlayerMovement : public platform::Component {
public:
    float moveSpeed = 5.0f;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    platform::Ref<platform::Rigidbody> rb;
    glm::vec3 movement{0.0f};
};
