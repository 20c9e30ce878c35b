// The owner's copy's per-frame and physics steps: turning, moving, the speed curves, jumping and the
// ground check. Remote copies take their pose from the network and run none of this.
#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Smoothing.h"
#include "platform/physics/Physics.h"
#include "player/locomotion/ThirdPersonControllerV2.h"

#include "platform/net/client/NetworkClient.h"
#include "waves/director/WaveSpawner.h"

using namespace platform;

namespace {
constexpr float kFallOutHeight = -10.0f;
constexpr float kSpeedSmoothTime = 0.1f;
// Input counts as none below this squared length.
constexpr float kZeroSqr = 1e-10f;
// cos of about 75.5 degrees: a sharper turn of the stick restarts the acceleration curve.
constexpr float kSameDirection = 0.25f;
}  // namespace

void ThirdPersonControllerV2::Update() {
    if (!IsOwnersCopy()) return;
    const float t = world().DeltaTime();
    Transform& body = transform();

    if (HasGun()) {
        if (Camera* camera = mainCamera.Get()) {
            glm::vec3 offset = body.GetPosition() - camera->transform().GetPosition();
            offset.y = 0.0f;
            if (SqrMagnitude(offset) > 0.0f) {
                body.SetRotation(Slerp(body.GetRotation(), LookRotation(offset), rotationSpeed * t));
            }
        }
    }

    if (body.GetPosition().y < kFallOutHeight) body.SetPositionAndRotation(defaultPos, glm::quat(1, 0, 0, 0));

    UpdateMovement(t);

    // The start button: hidden once the fight started, before that shown to the master client only.
    // Without a director found at creation the button is left alone.
    if (WaveSpawner* director = waveSpawner.Get()) {
        if (GameObject* button = startGameWaveButton.Get()) {
            button->SetActive(!director->gameStarted && world().GetService<net::NetworkClient>().IsMasterClient());
        }
    }
}

void ThirdPersonControllerV2::UpdateMovement(float t) {
    Transform& body = transform();
    const bool hasGun = HasGun();

    glm::vec2 raw(0.0f);
    if (enableMobileInputs) {
        if (Joystick* stick = joystick.Get()) raw = stick->Direction();
    } else {
        auto& input = world().GetService<Input>();
        raw = glm::vec2(input.GetAxisRaw("Horizontal"), input.GetAxisRaw("Vertical"));
    }
    const float length = Magnitude(raw);
    const glm::vec2 d = length > 0.00001f ? raw / length : glm::vec2(0.0f);
    const bool moving = SqrMagnitude(d) >= kZeroSqr;
    const float m = moving ? 1.0f : 0.0f;

    if (moving && global && !hasGun) {
        // Without a camera set the stick steers in world space.
        const float cameraYaw = cameraTransform ? cameraTransform->GetEulerAngles().y : 0.0f;
        const float target = std::atan2(d.x, d.y) * Rad2Deg + cameraYaw;
        const float yaw = SmoothDampAngle(body.GetEulerAngles().y, target, currentVelocity, smoothRotationTime, t);
        body.SetRotation(Euler(0.0f, yaw, 0.0f));
    }

    currentSpeed_ = SmoothDamp(currentSpeed_, m * moveSpeed, speedVelocity, kSpeedSmoothTime, t);

    if (global && hasGun) {
        body.SetPosition(body.GetPosition() + (body.Forward() * d.y + body.Right() * d.x) * currentSpeed_ * t);
    } else if (global) {
        body.SetPosition(body.GetPosition() + body.Forward() * m * currentSpeed_ * t);
    } else {
        body.Translate(body.Forward() * m * currentSpeed_ * t, Space::Self);
    }

    if (moving && isGrounded_) {
        if (AudioSource* step = soundStep.Get(); step && !step->IsPlaying()) step->Play();
    }

    if (Animator* a = animator.Get()) {
        a->SetInteger("moveX", MapToSign(d.x));
        a->SetInteger("moveY", MapToSign(d.y));
        a->SetBool("RiffleRun", hasGun && moving);
        a->SetBool("RiffleIdle", hasGun && !moving);
    }

    UpdateSpeedCurves(d.x, d.y, m, t);

    if (isGrounded_) jumped_ = false;

    const bool asked = world().GetService<Input>().GetButtonDown("Jump") || jumpClicked;
    if (asked && isGrounded_ && !jumped_ && (InIdleState() || hasGun)) {
        Jump();
        jumped_ = true;
    }
}

void ThirdPersonControllerV2::UpdateSpeedCurves(float dx, float dy, float m, float t) {
    const float c = dx * lastInputDirection.x + dy * lastInputDirection.y;
    if (m > 0.1f) {
        if (c < kSameDirection) curveT = 0.0f;
        curveT += t;
        currentSpeed_ = MovementVelocity * AccelerationCurve.Evaluate(curveT);
        lastInputDirection = glm::vec3(dx, dy, 0.0f);
    } else {
        curveT = std::max(0.0f, std::min(curveT - t, DecelerationEndTime()));
        currentSpeed_ = MovementVelocity * DecelerationCurve.Evaluate(curveT);
    }
}

// The deceleration clamp ends at the deceleration curve's own last key, whatever keys the
// acceleration curve has (no key at all: 0).
float ThirdPersonControllerV2::DecelerationEndTime() const {
    const int keys = DecelerationCurve.Length();
    return keys == 0 ? 0.0f : DecelerationCurve[keys - 1].time;
}

bool ThirdPersonControllerV2::InIdleState() const {
    const Animator* a = animator.Get();
    return a && a->GetCurrentAnimatorStateInfo(0).IsName(kIdleState);
}

void ThirdPersonControllerV2::Jump() {
    const float takeOff = std::sqrt(jumpForce * -2.0f * gravity);
    if (auto* body = GetComponent<Rigidbody>()) {
        body->SetVelocity(glm::vec3(0.0f, takeOff, 0.0f));
    } else {
        Debug::LogError("The character '" + gameObject().GetName() + "' has no rigidbody to jump with.");
    }
    jumpClicked = false;
}

void ThirdPersonControllerV2::JumpPayer() {
    if (isGrounded_ && (InIdleState() || HasGun())) jumpClicked = true;
}

void ThirdPersonControllerV2::FixedUpdate() {
    if (IsOwnersCopy()) IsGrounded();
}

void ThirdPersonControllerV2::IsGrounded() {
    // Without a feet marker the body's own origin is tested.
    const glm::vec3 feet = groundCheckPosition ? groundCheckPosition->GetPosition() : transform().GetPosition();
    isGrounded_ = world().GetService<PhysicsWorld>().CheckSphere(feet, groundDistance, groundLayer);
}
