#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

// A camera that eases to a point behind the target, turned with it.
class FollowPlayerCamera : public platform::Component {
public:
    platform::Ref<platform::Transform> player;
    glm::vec3 offset{0.0f, 1.0f, -3.0f};
    float smoothSpeed = 10.0f;

    void LateUpdate() override;
};
