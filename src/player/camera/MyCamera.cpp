#include "player/camera/MyCamera.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Smoothing.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/Physics.h"

using namespace platform;

// Without a target here offsetTaken_ stays false, so LateUpdate does nothing even if a target is
// assigned later.
void MyCamera::Start() {
    Transform* pivot = target.Get();
    if (!pivot) {
        reportedNoTarget_ = true;
        world().GetLog().Error("MyCamera on \"" + name() + "\" has no target; the camera stays where it is.");
        return;
    }
    initialOffset = transform().GetPosition() - pivot->GetPosition();
    // The character's view decides whose copy this is; a character without one (an offline test
    // scene) counts as this device's own.
    ownerView_.Reset(pivot->GetComponentInParent<net::NetworkView>(true));
    offsetTaken_ = true;
}

bool MyCamera::RunsHere() const {
    const net::NetworkView* view = ownerView_.Get();
    return !view || view->IsMine();
}

void MyCamera::LateUpdate() {
    if (!offsetTaken_) return;
    Transform* pivotTransform = target.Get();
    if (!pivotTransform) {
        if (!reportedNoTarget_) {
            reportedNoTarget_ = true;
            world().GetLog().Error("MyCamera on \"" + name() +
                                   "\" lost its target; the camera stays where it is.");
        }
        return;
    }
    if (!RunsHere()) return;

    const float dt = world().DeltaTime();
    ReadInput();
    // Clamped before smoothing so that drag past a limit is not stored up: at 80 degrees a further
    // 5 is dropped, and dragging back takes effect at once.
    xAxis = Clamp(xAxis, rotationMin, rotationMax);
    targetRotation = SmoothDamp(targetRotation, glm::vec3(xAxis, yAxis, 0.0f), currentVel, smoothTime, dt);
    transform().SetEulerAngles(targetRotation);  // replaced by the look-at below unless it degenerates

    const glm::vec3 pivot = pivotTransform->GetPosition();
    // With an offset of (0, 2, -4), no pitch and a yaw of 180 degrees, the wanted spot is (0, 2,
    // 4) from the target.
    desiredPosition = pivot + Euler(targetRotation) * initialOffset;
    // Changes the goal and not the position itself, so the camera eases toward the wall spot like
    // any other; it must come before the position smoothing.
    PullInFromWalls(pivot);

    glm::vec3 position = transform().GetPosition();
    for (int axis = 0; axis < 3; ++axis) {
        position[axis] = SmoothDamp(position[axis], desiredPosition[axis], positionSmoothDampVelocity[axis],
                                    smoothTimePosition, dt);
    }
    transform().SetPosition(position);
    // Must follow SetPosition, since the direction to the target depends on where the camera now
    // stands.
    transform().LookAt(pivot);
}

void MyCamera::ReadInput() {
    if (enableMobileInputs) {
        const FixedTouchField* field = touchField.Get();
        if (!field) {
            if (!reportedNoTouchField_) {
                reportedNoTouchField_ = true;
                world().GetLog().Error("MyCamera on \"" + name() +
                                       "\" takes touch input but has no touch field.");
            }
            return;
        }
        // A finger turns the view by the camera's own figure; the desktop's mouse, whose drags span far
        // more pixels, by the device's mouse look setting.
        const float perPixel =
            field->PointerId < 0 ? world().GetService<Input>().MouseLookSensitivity() : rotationSensitivity;
        yAxis += field->TouchDist.x * perPixel;
        xAxis -= perPixel * field->TouchDist.y;
        return;
    }
    const Input& input = world().GetService<Input>();
    yAxis += input.GetAxis("Mouse X") * rotationSensitivity;
    xAxis -= input.GetAxis("Mouse Y") * rotationSensitivity;
}

// A wall between the target and the wanted spot brings the camera in front of the wall, on the
// target's side, and never farther than maxDistance from the target.
void MyCamera::PullInFromWalls(const glm::vec3& pivot) {
    const float reach = Magnitude(initialOffset);
    const glm::vec3 direction = desiredPosition - pivot;
    // An empty mask turns wall handling off, and a zero offset gives the ray no length or
    // direction.
    if (collisionMask == 0 || reach <= 0.0f || SqrMagnitude(direction) <= 0.0f) return;
    RaycastHit hit;
    if (!world().GetService<PhysicsWorld>().Raycast(pivot, direction, &hit, reach, collisionMask)) return;
    desiredPosition = hit.point + hit.normal * kWallClearance;
    const glm::vec3 fromPivot = desiredPosition - pivot;
    // Applies after a wall hit only: a spot 7.5 from the target with a maxDistance of 6 moves
    // along the same line to 6.
    if (Magnitude(fromPivot) > maxDistance) desiredPosition = pivot + Normalized(fromPivot) * maxDistance;
}
