/*
 * Steps a small world holding a player and a camera, and compares the camera scripts' results with
 * angles and positions worked out by hand. A script is put on the camera and pointed at the
 * player, then mouse axes or a moved target drive it. The mouse-look and follow cameras are
 * measured per frame, the orbit camera per physics step. The orbit tests build on the same fixture
 * and begin with the camera put back at the origin.
 */
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Physics.h"
#include "player/prototypes/FollowPlayerCamera.h"
#include "player/prototypes/MouseLookCamera.h"
#include "player/prototypes/MoveCamera3rdPerson.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class CameraScriptsTest : public test_support::WorldFixture {
protected:
    CameraScriptsTest() {
        player = world.CreateGameObject("Player");
        player->AddComponent<SphereCollider>(0.5f);
        camera = world.CreateGameObject("Camera");
    }
    Input& input() { return world.GetService<Input>(); }
    // One frame with the mouse moved by (x, y).
    void Mouse(float x, float y) {
        // Both axes are set on each call, so a movement from the call before cannot leak into this
        // frame.
        input().SetAxis("Mouse X", x);
        input().SetAxis("Mouse Y", y);
        Step();
    }

    GameObject* player = nullptr;
    GameObject* camera = nullptr;
};

TEST_F(CameraScriptsTest, MouseLookLocksTheCursorAndNeverPassesStraightUpOrDown) {
    auto* look = camera->AddComponent<MouseLookCamera>();
    look->player = &player->transform();
    Step();
    EXPECT_EQ(input().CursorLockState(), CursorLockMode::Locked);
    EXPECT_FALSE(input().CursorVisible());

    Mouse(3, 0);
    EXPECT_FLOAT_EQ(look->MouseX(), 6);
    // The yaw asked for is 6 degrees, but one frame covers 10/64 of it, so the player has turned
    // about 0.94 degrees.
    EXPECT_NEAR(Angle(player->transform().GetRotation(), glm::quat(1, 0, 0, 0)), 6 * 10.0f / 64, 0.01f)
        << "the target turns a frame-time share of the way";
    // A mouse unit counts for 2 degrees, so -40 adds 80: the first frame gives 80 and the second
    // would give 160 but stops at 90.
    for (int i = 0; i < 5; ++i) Mouse(0, -40);  // mouse down: pitch goes up toward +90
    EXPECT_FLOAT_EQ(look->MouseY(), 90);
    Mouse(0, 10);
    EXPECT_FLOAT_EQ(look->MouseY(), 70) << "back at once, nothing stored past the limit";
    // From 70 the pitch drops by 80 to -10, then meets the lower limit on the second frame.
    for (int i = 0; i < 5; ++i) Mouse(0, 40);
    EXPECT_FLOAT_EQ(look->MouseY(), -90);
}

TEST_F(CameraScriptsTest, FollowCameraEasesBehindTheTargetByFrameTimeAndNeverOvershoots) {
    auto* follow = camera->AddComponent<FollowPlayerCamera>();
    follow->player = &player->transform();
    player->transform().SetPositionAndRotation({0, 0, 10}, Euler(0, 90, 0));
    const glm::vec3 behind(-3, 1, 10);  // (0, 1, -3) turned with the target

    Step();
    // The camera starts at the origin, so after one frame it should be 0.15625 of the way, near
    // (-0.47, 0.16, 1.56).
    const float t = 10.0f / 64;
    EXPECT_NEAR(Distance(camera->transform().GetPosition(), behind * t), 0.0f, 1e-4f);
    EXPECT_NEAR(Angle(camera->transform().GetRotation(), Lerp(glm::quat(1, 0, 0, 0), Euler(0, 90, 0), t)), 0.0f,
                0.01f);

    // 500/64 is about 7.8; without a clamp the camera would fly far past the target.
    follow->smoothSpeed = 500;  // clamped to the whole way
    Step();
    EXPECT_NEAR(Distance(camera->transform().GetPosition(), behind), 0.0f, 1e-4f);
    EXPECT_NEAR(Angle(camera->transform().GetRotation(), Euler(0, 90, 0)), 0.0f, 0.01f);
}

class OrbitCameraTest : public CameraScriptsTest {
protected:
    OrbitCameraTest() {
        orbit = camera->AddComponent<MoveCamera3rdPerson>();
        orbit->player = &player->transform();
        orbit->offset = glm::vec3(0, 2, -4);
        Step();
        // The first step has already moved the camera, so it goes back to the origin to give the
        // tests a known start.
        camera->transform().SetPosition(glm::vec3(0));
    }
    // Advances the world by exactly one fixed step, so the eased distance can be counted step by
    // step.
    void OnePhysicsStep() { world.Step(world.GetTime().fixedDeltaTime); }

    MoveCamera3rdPerson* orbit = nullptr;
};

TEST_F(OrbitCameraTest, HidesTheCursorAndKeepsThePitchBetweenMinus35And60) {
    EXPECT_FALSE(input().CursorVisible());
    EXPECT_EQ(input().CursorLockState(), CursorLockMode::None);
    // Far more than the range allows, so one step is enough to reach the limit.
    input().SetAxis("Mouse Y", 100);
    OnePhysicsStep();
    EXPECT_FLOAT_EQ(orbit->MouseY(), -35);
    input().SetAxis("Mouse Y", -100);
    OnePhysicsStep();
    EXPECT_FLOAT_EQ(orbit->MouseY(), 60);
}

TEST_F(OrbitCameraTest, MovesAnEighthOfTheWayEachPhysicsStepAndStopsInFrontOfAWall) {
    const glm::vec3 desired(0, 2, -4);
    glm::vec3 expected(0);
    for (int i = 0; i < 3; ++i) {
        OnePhysicsStep();
        // Each step covers an eighth of what is left: the first ends at (0, 0.25, -0.5), and after
        // three the camera is near z = -1.32, still in front of where the wall will stand.
        expected += (desired - expected) * 0.125f;
        EXPECT_NEAR(Distance(camera->transform().GetPosition(), expected), 0.0f, 1e-4f) << "step " << i;
    }

    GameObject* wall = world.CreateGameObject("Wall");
    wall->transform().SetPosition({0, 0, -2});
    wall->AddComponent<BoxCollider>(glm::vec3(10, 10, 0.2f));
    for (int i = 0; i < 200; ++i) OnePhysicsStep();
    // The line meets the wall's face at z = -1.9 (y = 0.95); the camera stays 0.2 in front of it.
    EXPECT_NEAR(Distance(camera->transform().GetPosition(), glm::vec3(0, 0.95f, -1.7f)), 0.0f, 1e-3f);
}

}  // namespace
