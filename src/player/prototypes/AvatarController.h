#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace platform {
class Rigidbody;
}

// A first-person style avatar: axes walk it, Space jumps once until it lands on "Ground", the
// mouse turns the body and tilts the camera.
class AvatarController : public platform::Component {
public:
    float moveSpeed = 5.0f;
    float jumpForce = 5.0f;
    platform::Ref<platform::Transform> cameraTransform;
    float mouseSensitivity = 2.0f;

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const platform::Collision& collision) override;

    bool IsJumping() const { return isJumping; }

private:
    platform::Ref<platform::Rigidbody> rb;
    bool isJumping = false;
};
