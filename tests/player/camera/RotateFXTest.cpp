/*
 * Checks that an effect turns gradually toward a camera's rotation, measured as the angle left
 * between the two after stepping the world.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/math/Quaternion.h"
#include "player/camera/RotateFXWithCamera.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::HasLogEntry;

namespace {

class RotateFXTest : public test_support::WorldFixture {
protected:
    RotateFXTest() {
        camera = world.CreateGameObject("PlayerCamera");
        camera->transform().SetRotation(Euler(0, 90, 0));
        effect = world.CreateGameObject("Sparks")->AddComponent<RotateFXWithCamera>();
        effect->cameraTransform = &camera->transform();
    }
    float Remaining() const {
        return Angle(effect->transform().GetRotation(), camera->transform().GetRotation());
    }

    GameObject* camera = nullptr;
    RotateFXWithCamera* effect = nullptr;
};

TEST_F(RotateFXTest, TurnsTowardTheCameraBySpeedTimesFrameTime) {
    // Each frame covers speed / 64 of the angle that is left, limited to the whole of it: 32 / 64
    // turns half of 90 degrees, and 500 / 64 stops at the camera.
    struct Case {
        float speed;
        float remaining;  // degrees left of 90 after one frame of 1/64 s
    };
    const Case cases[] = {
        {1, 90 * (1 - 1.0f / 64)},  // the default: 1/64 of the way
        {32, 45},
        {64, 0},
        {500, 0},  // never past the camera
    };
    for (const Case& c : cases) {
        // Back to no rotation, so each case starts a full 90 degrees away.
        effect->transform().SetRotation(glm::quat(1, 0, 0, 0));
        effect->rotationSpeed = c.speed;
        Step();
        EXPECT_NEAR(Remaining(), c.remaining, 0.01f) << "speed " << c.speed;
    }
}

TEST_F(RotateFXTest, FollowsACameraThatKeepsTurningAndReportsAMissingOne) {
    // 8 / 64 leaves 7/8 of the angle after each frame, so the 128 frames of two seconds bring it
    // close to zero.
    effect->rotationSpeed = 8;
    StepSeconds(2);
    EXPECT_LT(Remaining(), 0.1f);
    camera->transform().SetRotation(Euler(-30, 200, 0));
    StepSeconds(2);
    EXPECT_LT(Remaining(), 0.1f);

    effect->cameraTransform = nullptr;
    const glm::quat before = effect->transform().GetRotation();
    Step(3);
    EXPECT_EQ(effect->transform().GetRotation(), before);
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Error,
                                   "RotateFXWithCamera on \"Sparks\" has no camera to turn toward."));
    // Three frames without a camera give one error, so the report is not repeated each frame.
    EXPECT_EQ(log().Count(LogLevel::Error), 1u);
}

}  // namespace
