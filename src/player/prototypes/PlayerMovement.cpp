/*
 * Update samples the axes once per frame into movement, and FixedUpdate applies the latest sample
 * to the rigid body at the physics rate.
 */
#include "player/prototypes/PlayerMovement.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Rigidbody.h"

using namespace platform;

void PlayerMovement::Start() { rb = GetComponent<Rigidbody>(); }

void PlayerMovement::Update() {
    const auto& input = world().GetService<Input>();
    // Axes (1, 1) become about (0.71, 0, 0.71), so only the direction counts: a single axis at 0.5
    // also gives full speed.
    movement = Normalized(glm::vec3(input.GetAxis("Horizontal"), 0.0f, input.GetAxis("Vertical")));
}

void PlayerMovement::FixedUpdate() {
    Rigidbody* body = rb.Get();
    if (!body) return;
    body->MovePosition(body->GetPosition() + movement * moveSpeed * world().GetTime().fixedDeltaTime);
}
