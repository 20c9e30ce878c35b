/*
 * Turns a held button into repeated shots: the pointer events set isPressed, and Update counts
 * time and fires while it is set.
 */
#include "waves/shops/OnShootDown.h"

#include <cmath>

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "player/camera/FixedTouchField.h"
#include "player/interaction/TestCharacterController.h"

using namespace platform;

// A rate of zero or less gives an interval of zero, which switches the muzzle flash off in Update
// instead of dividing by zero.
void OnShootDown::Start() { shootInterval = shotsPerSecond > 0.0f ? 1.0f / shotsPerSecond : 0.0f; }

void OnShootDown::Update() {
    if (!isPressed) return;
    const float dt = world().GetTime().deltaTime;
    shootTimer += dt;
    if (shootTimer <= shootDuration) return;
    shootTimer = 0.0f;
    if (TestCharacterController* controller = characterController.Get()) {
        controller->TryInteract(false);
    } else {
        Debug::LogError("The fire button has no character to fire with.");
    }
    // The muzzle flash follows its own rate: only shots that fall on one of its beats show it.
    if (shootInterval > 0.0f && shootFX) {
        // True on the first frame after each multiple of the interval: at 0.1 and a frame of
        // 0.016, time 0.51 gives about 0.01 and flashes, 0.55 gives 0.05 and does not.
        const double phase = std::fmod(world().GetTime().time, static_cast<double>(shootInterval));
        if (phase < dt) shootFX->Play();
    }
}

void OnShootDown::OnPointerDown(PointerEvent& eventData) {
    isPressed = true;
    if (FixedTouchField* field = fixedTouchField.Get()) {
        field->Pressed = true;
        field->ControlFromShoot(eventData);
    }
}

void OnShootDown::OnPointerUp(PointerEvent&) {
    shootTimer = shootDuration;
    isPressed = false;
    if (FixedTouchField* field = fixedTouchField.Get()) field->Pressed = false;
}
