/*
 * Start fetches the rigid body and locks the cursor; each Update then walks, jumps and turns from
 * the input. The isJumping flag links Update with the collision callback: a jump sets it, and
 * touching an object tagged "Ground" clears it.
 */
#include "player/prototypes/AvatarController.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"

using namespace platform;

void AvatarController::Start() {
    rb = GetComponent<Rigidbody>();
    world().GetService<Input>().SetCursorLockState(CursorLockMode::Locked);
}

void AvatarController::Update() {
    const auto& input = world().GetService<Input>();
    const float dt = world().DeltaTime();
    Rigidbody* body = rb.Get();
    // The avatar's rotation turns the axes into a world-space step, so forward is where it faces.
    // At speed 5 with a full axis and a 0.02 s frame the step is 0.1 long.
    const glm::vec3 step =
        transform().GetRotation() * glm::vec3(input.GetAxis("Horizontal") * moveSpeed * dt, 0.0f,
                                              input.GetAxis("Vertical") * moveSpeed * dt);
    if (body) body->MovePosition(transform().GetPosition() + step);

    if (input.GetKeyDown(KeyCode::Space) && !isJumping) {
        if (body) body->AddForce(glm::vec3(0.0f, jumpForce, 0.0f), ForceMode::Impulse);
        isJumping = true;
    }

    transform().Rotate(glm::vec3(0.0f, 1.0f, 0.0f), input.GetAxis("Mouse X") * mouseSensitivity);
    if (Transform* camera = cameraTransform.Get()) {
        // Pitch goes to the camera alone, so looking up or down does not tilt the walking
        // direction.
        camera->Rotate(glm::vec3(1.0f, 0.0f, 0.0f), -(input.GetAxis("Mouse Y") * mouseSensitivity));
    }
}

void AvatarController::OnCollisionEnter(const Collision& collision) {
    const GameObject* other = collision.gameObject();
    if (other && other->CompareTag("Ground")) isJumping = false;
}
