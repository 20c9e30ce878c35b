/*
 * After the frame's updates, moves and turns the camera toward the target by one shared fraction;
 * without a target it stays where it is.
 */
#include "player/prototypes/FollowPlayerCamera.h"

#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quaternion.h"

using namespace platform;

void FollowPlayerCamera::LateUpdate() {
    const Transform* target = player.Get();
    if (!target) return;
    const glm::vec3 wanted = target->GetPosition() + target->GetRotation() * offset;
    // At speed 10 a 0.02 s frame covers 0.2 of the remaining way; the clamp keeps a long frame
    // from overshooting.
    const float t = Clamp01(smoothSpeed * world().DeltaTime());
    const glm::vec3 position = transform().GetPosition();
    transform().SetPosition(position + (wanted - position) * t);
    transform().SetRotation(Lerp(transform().GetRotation(), target->GetRotation(), t));
}
