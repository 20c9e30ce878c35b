#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/async/Routine.h"
#include "player/legacy/LocomotionBehaviour.h"

namespace platform {
struct Texture2D;
}

// The legacy kit's aim: while the aim control is held it takes over from the other behaviours,
// moves the camera over the shoulder, turns the character with the camera and draws a crosshair.
class AimBehaviourBasicMobile : public LocomotionBehaviour {
public:
    std::string aimButton = "Aim";
    std::string shoulderButton = "Aim Shoulder";
    std::shared_ptr<const platform::Texture2D> crosshair;
    float aimTurnSmoothing = 0.15f;
    glm::vec3 aimPivotOffset{0.5f, 1.2f, 0.0f};
    glm::vec3 aimCamOffset{0.0f, 0.4f, -0.7f};

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void LocalFixedUpdate() override;
    void LocalLateUpdate() override;

    bool IsAiming() const { return aim; }

private:
    platform::Routine ToggleAimOn();
    platform::Routine ToggleAimOff();
    void Rotating();
    void DrawCrosshair();

    int aimBool = 0;
    bool aim = false;
    int overlayDrawer = 0;
};
