/*
 * Switches the aim mode on and off with the aim axis. Update compares the axis with `aim` and
 * starts a coroutine for the change; the coroutines set `aim` and, after short waits, enter this
 * behaviour in the manager's override list or take it out. While it is listed, the manager's hooks
 * send the camera offsets and turn the character. The crosshair is drawn by an overlay callback
 * that lasts from OnEnable to OnDisable and checks the camera for itself.
 */
#include "player/legacy/AimBehaviourBasicMobile.h"

#include <cmath>

#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/VirtualInput.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Screen.h"
#include "platform/ui/ScreenOverlay.h"
#include "player/legacy/BasicBehaviourMobile.h"
#include "player/legacy/LegacyOrbitCamera.h"

using namespace platform;

namespace {
constexpr float kCrosshairPivotTolerance = 0.05f;
}  // namespace

void AimBehaviourBasicMobile::Start() { aimBool = Animator::StringToHash("Aim"); }

void AimBehaviourBasicMobile::OnEnable() {
    overlayDrawer = world().GetService<ScreenOverlay>().Subscribe(this, [this] { DrawCrosshair(); });
}

void AimBehaviourBasicMobile::OnDisable() {
    if (ScreenOverlay* overlay = world().FindService<ScreenOverlay>()) overlay->Unsubscribe(overlayDrawer);
    overlayDrawer = 0;
}

void AimBehaviourBasicMobile::Update() {
    const auto& input = world().GetService<VirtualInput>();
    const float aimValue = input.GetAxisRaw(aimButton);
    // `aim` turns true only after the coroutine's first wait, so several may be started while the
    // control is held. OverrideWithBehaviour refuses a behaviour already listed, which keeps this
    // one in the list once.
    if (aimValue != 0.0f && !aim) {
        StartCoroutine(ToggleAimOn());
    } else if (aim && aimValue == 0.0f) {
        StartCoroutine(ToggleAimOff());
    }

    canSprint = !aim;

    if (aim && input.GetButtonDown(shoulderButton)) {
        // Changing both signs moves the view to the other shoulder: a pivot x of 0.5 becomes -0.5,
        // and the next press brings it back.
        aimCamOffset.x = -aimCamOffset.x;
        aimPivotOffset.x = -aimPivotOffset.x;
    }

    if (BasicBehaviourMobile* manager = behaviourManager.Get()) {
        if (Animator* animator = manager->GetAnim()) animator->SetBool(aimBool, aim);
    }
}

Routine AimBehaviourBasicMobile::ToggleAimOn() {
    co_await WaitForSeconds{0.05f};
    BasicBehaviourMobile* manager = behaviourManager.Get();
    // Checked after the wait, when the state may have changed. A lock held under this behaviour's
    // own code does not stop it.
    if (!manager || manager->GetTempLockStatus(behaviourCode) || manager->IsOverriding(this)) co_return;
    aim = true;
    // Aiming always starts over the right shoulder.
    aimCamOffset.x = std::fabs(aimCamOffset.x);
    aimPivotOffset.x = std::fabs(aimPivotOffset.x);
    co_await WaitForSeconds{0.1f};
    manager = behaviourManager.Get();
    if (!manager) co_return;
    if (Animator* animator = manager->GetAnim()) animator->SetFloat(speedFloat, 0.0f);
    manager->OverrideWithBehaviour(this);
}

Routine AimBehaviourBasicMobile::ToggleAimOff() {
    // Cleared first, or LocalFixedUpdate would send the aim offsets again after the reset below.
    // The override itself stays about 0.35 s longer, so the character keeps turning with the
    // camera meanwhile.
    aim = false;
    co_await WaitForSeconds{0.3f};
    BasicBehaviourMobile* manager = behaviourManager.Get();
    if (!manager) co_return;
    if (LegacyOrbitCamera* cam = manager->GetCamScript()) {
        cam->ResetTargetOffsets();
        cam->SetCustomOffset(false);
        cam->ResetMaxVerticalAngle();
    }
    co_await WaitForSeconds{0.05f};
    manager = behaviourManager.Get();
    if (manager) manager->RevokeOverridingBehaviour(this);
}

void AimBehaviourBasicMobile::LocalFixedUpdate() {
    if (!aim) return;
    const BasicBehaviourMobile* manager = behaviourManager.Get();
    LegacyOrbitCamera* cam = manager ? manager->GetCamScript() : nullptr;
    if (!cam) return;
    cam->SetTargetOffsets(aimPivotOffset, aimCamOffset);
    cam->SetCustomOffset(true);
}

void AimBehaviourBasicMobile::LocalLateUpdate() { Rotating(); }

void AimBehaviourBasicMobile::Rotating() {
    BasicBehaviourMobile* manager = behaviourManager.Get();
    if (!manager) return;
    if (const GameObject* cameraObject = manager->playerCamera.Get()) {
        glm::vec3 forward = cameraObject->transform().Forward();
        forward.y = 0.0f;
        manager->SetLastDirection(Normalized(forward));
    }
    const LegacyOrbitCamera* cam = manager->GetCamScript();
    if (!cam) return;
    const glm::quat target = Euler(0.0f, cam->GetH(), 0.0f);
    const glm::quat current = transform().GetRotation();
    // The absolute value is needed because a quaternion and its negative are the same rotation.
    // Nearly equal rotations count as angle 0, which gives a weight of 0 below.
    const float angle = std::fabs(glm::dot(current, target)) > 0.999999f ? 0.0f : Angle(current, target);
    // The weight grows with the angle: at 90, with smoothing 0.15 and a 0.02 s frame, it is 0.27;
    // at 10 it is 0.03, so the turn eases out.
    transform().SetRotation(Slerp(current, target, angle * aimTurnSmoothing * world().DeltaTime()));
}

void AimBehaviourBasicMobile::DrawCrosshair() {
    if (!crosshair) return;
    const BasicBehaviourMobile* manager = behaviourManager.Get();
    const LegacyOrbitCamera* cam = manager ? manager->GetCamScript() : nullptr;
    if (!cam || cam->GetCurrentPivotMagnitude(aimPivotOffset) >= kCrosshairPivotTolerance) return;
    const Screen& screen = world().GetService<Screen>();
    const float width = static_cast<float>(crosshair->width);
    const float height = static_cast<float>(crosshair->height);
    OverlayRect rect;
    // On a 1920 wide screen a 64 wide texture starts at 960 - 32 = 928.
    rect.left = static_cast<float>(screen.Width() / 2) - width * 0.5f;
    rect.top = static_cast<float>(screen.Height() / 2) - height * 0.5f;
    rect.width = width;
    rect.height = height;
    world().GetService<ScreenOverlay>().DrawTexture(rect, crosshair);
}
