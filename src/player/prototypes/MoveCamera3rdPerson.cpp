/*
 * Each physics step gathers mouse motion into yaw and pitch, swings the offset around the target
 * by them, shortens the way if something blocks it, and eases the camera there.
 */
#include "player/prototypes/MoveCamera3rdPerson.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Physics.h"

using namespace platform;

namespace {
constexpr float kMinPitch = -35.0f;
constexpr float kMaxPitch = 60.0f;
constexpr float kWallGap = 0.2f;
}  // namespace

void MoveCamera3rdPerson::Start() {
    world().GetService<Input>().SetCursorVisible(false);
    rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void MoveCamera3rdPerson::FixedUpdate() {
    const auto& input = world().GetService<Input>();
    // The angles are updated before the target is tested, so mouse motion counts even while there
    // is no target.
    mouseX += input.GetAxis("Mouse X") * rotateSpeed;
    mouseY -= input.GetAxis("Mouse Y") * rotateSpeed;
    mouseY = Clamp(mouseY, kMinPitch, kMaxPitch);
    rotation = Euler(mouseY, mouseX, 0.0f);

    const Transform* target = player.Get();
    if (!target) return;
    glm::vec3 desired = target->GetPosition() + rotation * offset;
    RaycastHit hit;
    // The line starts at the target's own position, so a hit on the target is not taken for a
    // wall.
    if (world().GetService<PhysicsWorld>().Linecast(target->GetPosition(), desired, &hit) &&
        hit.transform() != target) {
        // Moves the point off the surface along its normal, so the camera does not aim for the
        // wall itself.
        desired = hit.point + hit.normal * kWallGap;
    }

    const glm::vec3 position = transform().GetPosition();
    // At 0.125 a gap of 8 shrinks to 7 in one step.
    transform().SetPosition(position + (desired - position) * Clamp01(smoothSpeed));
    transform().SetRotation(Lerp(transform().GetRotation(), rotation, smoothSpeed));
}
