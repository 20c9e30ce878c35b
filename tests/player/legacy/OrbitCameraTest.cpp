/*
 * Checks where the orbit camera settles, how it avoids walls and how far the look axes can turn
 * it. The camera eases towards its targets, so the tests let a second or two pass before they
 * compare positions or angles.
 */
#include <gtest/gtest.h>

#include "LegacyKitFixture.h"
#include "platform/math/MathUtil.h"

using namespace platform;

namespace {

class OrbitCameraTest : public legacy_test::LegacyKitFixture {
protected:
    glm::vec3 CameraPosition() const { return cameraObject->transform().GetPosition(); }
};

TEST_F(OrbitCameraTest, SitsBehindThePivotEasesItsFieldOfViewAndPullsInFrontOfWalls) {
    StepSeconds(1);
    EXPECT_NEAR(Distance(CameraPosition(), glm::vec3(0, 1.7f, -3)), 0.0f, 1e-3f);
    orbit->SetFOV(100);
    StepSeconds(1);
    EXPECT_NEAR(cameraObject->GetComponent<Camera>()->fieldOfView, 100, 0.01f);
    orbit->ResetFOV();
    // The target returns to 60 at once, while the camera's own field of view eases after it.
    EXPECT_FLOAT_EQ(orbit->GetTargetFOV(), 60);

    GameObject* wall = world.CreateGameObject("Wall");
    // The wall fills z from -2.1 to -1.9, between the pivot at 0 and the camera's place at -3.
    wall->transform().SetPosition({0, 1.7f, -2});
    wall->AddComponent<BoxCollider>(glm::vec3(6, 6, 0.2f));
    StepSeconds(1);
    EXPECT_GT(CameraPosition().z, -1.9f) << "in front of the wall";
    EXPECT_LT(CameraPosition().z, 0.0f);

    orbit->SetCustomOffset(true);  // a custom offset is kept as it is
    StepSeconds(1);
    EXPECT_NEAR(CameraPosition().z, -3.0f, 1e-3f);
}

TEST_F(OrbitCameraTest, TheLookAxesTurnItWithinTheVerticalLimits) {
    input().SetAxis("Mouse Y", 1);
    StepSeconds(2);
    // Two seconds push the angle into its limit, which is why an exact value can be expected.
    EXPECT_FLOAT_EQ(orbit->GetV(), 30);
    // Lowering the limit also pulls back an angle already beyond it: 30 becomes 10 in the next
    // frame.
    orbit->SetMaxVerticalAngle(10);
    Step();
    EXPECT_FLOAT_EQ(orbit->GetV(), 10);
    orbit->ResetMaxVerticalAngle();
    input().SetAxis("Mouse Y", -1);
    StepSeconds(2);
    EXPECT_FLOAT_EQ(orbit->GetV(), -60);
    input().SetAxis("Mouse Y", 0);
    input().SetAxis("Mouse X", 1);
    StepSeconds(1);
    EXPECT_GT(orbit->GetH(), 90.0f);
}

}  // namespace
