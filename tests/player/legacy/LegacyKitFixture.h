/*
 * Builds the scene shared by the legacy player tests and gives them short ways to reach its input,
 * overlay and velocity. The manager and the orbit camera refer to each other's objects, so both
 * objects are created inactive, wired together and then activated, the camera first. One frame is
 * run at the end, so a test starts with components that have already been through their first
 * step.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/animation/Animator.h"
#include "platform/core/World.h"
#include "platform/input/VirtualInput.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/ScreenOverlay.h"
#include "player/legacy/AimBehaviourBasicMobile.h"
#include "player/legacy/BasicBehaviourMobile.h"
#include "player/legacy/LegacyOrbitCamera.h"
#include "support/WorldFixture.h"

namespace legacy_test {

using namespace platform;

// The controller is built on the first call and shared by later fixtures; it is handed out as
// const because a change would leak between tests.
inline std::shared_ptr<const AnimatorController> KitController() {
    static auto controller = [] {
        auto c = std::make_shared<AnimatorController>("LegacyKit");
        c->AddFloat("H").AddFloat("V").AddFloat("Speed").AddBool("Grounded").AddBool("Aim");
        c->AddState("Idle", 1.0f, true);
        return c;
    }();
    return controller;
}

// A floor, the main camera with the orbit camera, and a character standing on the floor with the
// manager and the aim behaviour. The camera looks along +z, so the body's forward is +z too.
class LegacyKitFixture : public test_support::WorldFixture {
protected:
    LegacyKitFixture() {
        world.GetService<Screen>().SetResolution(801, 601);
        GameObject* floor = world.CreateGameObject("Floor");
        // The box is 1 thick, so a centre at -0.5 puts its top at y = 0, where the character
        // stands.
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>(glm::vec3(60, 1, 60));

        character = world.CreateGameObject("Character");
        character->SetActive(false);  // authored fields first, then the creation steps
        character->AddComponent<Rigidbody>()->SetFreezeRotation(true);
        // Height 2 around a centre at y = 1 puts the bottom of the capsule at the character's
        // origin, level with the floor.
        character->AddComponent<CapsuleCollider>(0.5f, 2.0f, 1, glm::vec3(0, 1, 0));
        animator = character->AddComponent<Animator>(KitController());
        manager = character->AddComponent<BasicBehaviourMobile>();

        cameraObject = world.CreateGameObject("Camera");
        cameraObject->SetActive(false);
        cameraObject->SetTag("MainCamera");
        cameraObject->AddComponent<Camera>()->fieldOfView = 60;
        orbit = cameraObject->AddComponent<LegacyOrbitCamera>();
        orbit->player = &character->transform();
        // Set while both objects are inactive, so the reference is in place when the creation
        // steps run.
        manager->playerCamera = cameraObject;

        cameraObject->SetActive(true);
        character->SetActive(true);
        // Added once the manager is active on the same object, which the aim behaviour works
        // through.
        aim = character->AddComponent<AimBehaviourBasicMobile>();
        Step();
    }

    VirtualInput& input() { return world.GetService<VirtualInput>(); }
    ScreenOverlay& overlay() { return world.GetService<ScreenOverlay>(); }
    glm::vec3 Velocity() const { return character->GetComponent<Rigidbody>()->GetVelocity(); }

    // The world owns these objects; the pointers are plain views, set in the constructor and valid
    // as long as the objects live.
    GameObject* character = nullptr;
    GameObject* cameraObject = nullptr;
    Animator* animator = nullptr;
    BasicBehaviourMobile* manager = nullptr;
    AimBehaviourBasicMobile* aim = nullptr;
    LegacyOrbitCamera* orbit = nullptr;
};

}  // namespace legacy_test
