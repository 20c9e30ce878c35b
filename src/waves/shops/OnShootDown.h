#pragma once

#include "platform/core/Component.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/PointerEvents.h"

class FixedTouchField;
class TestCharacterController;

// The on-screen hold-to-fire button. While held it fires the local player's gun every
// `shootDuration` seconds; its press also drives the camera's touch field, so a drag that starts on
// the button turns the camera too.
class OnShootDown : public platform::Component,
                    public platform::IPointerDownHandler,
                    public platform::IPointerUpHandler {
public:
    platform::Ref<FixedTouchField> fixedTouchField;
    platform::Ref<TestCharacterController> characterController;
    platform::Ref<platform::ParticleSystem> shootFX;  // optional muzzle effect
    float shotsPerSecond = 10.0f;                     // paces only the muzzle effect
    float shootTimer = 0.0f;
    float shootInterval = 0.0f;  // 1 / shotsPerSecond, set before the first frame
    float shootDuration = 0.12f;  // time between shots
    bool isPressed = false;

    void Start() override;
    void Update() override;
    void OnPointerDown(platform::PointerEvent& eventData) override;
    // Leaves the timer full, so the next press fires on its first frame.
    void OnPointerUp(platform::PointerEvent& eventData) override;
};
