/*
 * Drives a character through input and checks how the manager, the aim behaviour and the orbit
 * camera respond. A test sets an axis or button, steps the world and then reads the results,
 * because input takes effect only as frames run. Aiming starts and ends in stages (the aim flag,
 * the override, the camera offsets), so the step lengths are chosen to land between two stages.
 * Changing a delay in the aim behaviour therefore means choosing these lengths again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LegacyKitFixture.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quaternion.h"
#include "support/LogMatchers.h"

using namespace platform;
using test_support::HasLogEntry;

namespace {

class AimAndMovementTest : public legacy_test::LegacyKitFixture {
protected:
    // The axis keeps its value across steps, so one call is a lasting hold until the next call
    // changes it.
    void HoldAim(bool held) { input().SetAxis("Aim", held ? 1.0f : 0.0f); }
};

TEST_F(AimAndMovementTest, MovesAtNineAlongTheCameraAndStopsDeadWithoutInput) {
    input().SetAxis("Horizontal", 1);
    input().SetAxis("Vertical", 1);
    StepSeconds(1);
    const glm::vec3 moving = Velocity();
    // The input (1, 1) is brought to length one before the speed applies: 9 / 1.414 is about 6.36
    // on each axis, not 9. The camera looks along +z, so the two axes map straight to world x and
    // z.
    EXPECT_NEAR(moving.x, 9 / std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR(moving.z, 9 / std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR(animator->GetFloat("H"), 1.0f, 0.01f);
    EXPECT_NEAR(animator->GetFloat("V"), 1.0f, 0.01f);

    input().SetAxis("Horizontal", 0);
    input().SetAxis("Vertical", 0);
    // Two frames catch H part of the way down, since it eases to 0 instead of jumping there with
    // the input.
    Step(2);
    const float h = animator->GetFloat("H");
    EXPECT_GT(h, 0.0f);
    EXPECT_LT(h, 1.0f);
    StepSeconds(1);
    EXPECT_EQ(Velocity(), glm::vec3(0.0f)) << "vertical part included";
    EXPECT_LT(animator->GetFloat("H"), h);
    EXPECT_NEAR(animator->GetFloat("H"), 0.0f, 0.01f);
}

TEST_F(AimAndMovementTest, TheGroundProbeFeedsTheAnimator) {
    world.Step(0.05f);
    EXPECT_TRUE(manager->IsGrounded());
    EXPECT_TRUE(animator->GetBool("Grounded"));
    // Four units up is beyond the probe's reach, and falling for one 0.05 s frame barely changes
    // the height.
    character->transform().SetPosition({0, 4, 0});
    world.Step(0.05f);
    EXPECT_FALSE(manager->IsGrounded());
    EXPECT_FALSE(animator->GetBool("Grounded"));
}

TEST_F(AimAndMovementTest, AimingTakesOverThenHandsBackInItsStages) {
    HoldAim(true);
    StepSeconds(0.125);  // past 0.05 s: aiming, not yet overriding
    EXPECT_TRUE(aim->IsAiming());
    EXPECT_TRUE(animator->GetBool("Aim"));
    EXPECT_FALSE(manager->IsOverriding(aim));
    StepSeconds(0.125);
    ASSERT_TRUE(manager->IsOverriding(aim));
    // These are the offsets the camera is heading for; its current position may still lag behind
    // them.
    EXPECT_EQ(orbit->GetTargetPivotOffset(), glm::vec3(0.5f, 1.2f, 0));
    EXPECT_EQ(orbit->GetTargetCamOffset(), glm::vec3(0, 0.4f, -0.7f));
    EXPECT_TRUE(orbit->IsCustomOffset());
    EXPECT_FALSE(aim->AllowSprint());

    HoldAim(false);
    Step();
    EXPECT_FALSE(aim->IsAiming());
    EXPECT_FALSE(animator->GetBool("Aim"));
    // Time since release is now one frame plus 0.25 s, short of the camera's 0.3 s. The next
    // 0.0625 s passes 0.3 s and restores the offsets while the override still stands; another
    // 0.0625 s ends the override as well.
    StepSeconds(0.25);
    EXPECT_TRUE(orbit->IsCustomOffset()) << "the camera waits 0.3 s";
    StepSeconds(0.0625);
    EXPECT_FALSE(orbit->IsCustomOffset());
    EXPECT_EQ(orbit->GetTargetPivotOffset(), orbit->pivotOffset);
    EXPECT_EQ(orbit->GetTargetCamOffset(), orbit->camOffset);
    EXPECT_TRUE(manager->IsOverriding(aim));
    StepSeconds(0.0625);
    EXPECT_FALSE(manager->IsOverriding(aim));
    EXPECT_TRUE(aim->AllowSprint());
}

TEST_F(AimAndMovementTest, AForeignLockKeepsAimOffAndTheShoulderSwapIsUndoneOnTheNextAim) {
    manager->LockTempBehaviour(7);
    HoldAim(true);
    // Twice the 0.25 s that is enough to override without a lock, so the lock must be what keeps
    // the aim off.
    StepSeconds(0.5);
    EXPECT_FALSE(aim->IsAiming());
    EXPECT_FALSE(manager->IsOverriding());
    manager->UnlockTempBehaviour(7);

    // The axis is still held from before, so the aim starts by itself once the lock is gone.
    StepSeconds(0.25);
    ASSERT_TRUE(manager->IsOverriding(aim));
    input().PressButton("Aim Shoulder");
    Step();
    input().ReleaseButton("Aim Shoulder");
    // The long frame includes a physics step; after it the flipped sign must show both in the
    // aim's own field and in the camera's target.
    world.Step(0.05f);
    EXPECT_FLOAT_EQ(aim->aimPivotOffset.x, -0.5f);
    EXPECT_FLOAT_EQ(orbit->GetTargetPivotOffset().x, -0.5f);
    Step(3);
    EXPECT_FLOAT_EQ(aim->aimPivotOffset.x, -0.5f) << "one press, one swap";

    HoldAim(false);
    // Long enough for every release stage to finish, so the next hold counts as a new aim.
    StepSeconds(0.5);
    HoldAim(true);
    StepSeconds(0.25);
    EXPECT_FLOAT_EQ(aim->aimPivotOffset.x, 0.5f);
    EXPECT_FLOAT_EQ(orbit->GetTargetPivotOffset().x, 0.5f);
}

TEST_F(AimAndMovementTest, SprintingStopsWhileTheAimOverrides) {
    input().PressButton("Sprint");
    input().SetAxis("Vertical", 1);
    Step(4);
    EXPECT_FLOAT_EQ(orbit->GetTargetFOV(), 100.0f);
    HoldAim(true);
    StepSeconds(0.125);
    EXPECT_FLOAT_EQ(orbit->GetTargetFOV(), 100.0f) << "not yet in either list: no say";
    StepSeconds(0.125);
    // The aim is now in the overriding list, so its refusal to allow sprinting counts and the
    // sprint view of 100 falls back to 60.
    EXPECT_FLOAT_EQ(orbit->GetTargetFOV(), 60.0f);
}

TEST_F(AimAndMovementTest, TheCharacterTurnsWithTheCameraWhileAiming) {
    HoldAim(true);
    StepSeconds(0.25);
    input().SetAxis("Mouse X", 1);
    StepSeconds(0.25);
    input().SetAxis("Mouse X", 0);
    StepSeconds(0.5);
    const float h = orbit->GetH();
    // Guards the comparison below: the camera must have turned far enough for the body to have an
    // angle to close.
    ASSERT_GT(h, 20.0f);
    const glm::quat wanted = Euler(0, h, 0);
    const float before = Angle(character->transform().GetRotation(), wanted);
    StepSeconds(2);
    // The body eases towards the camera, so the test asks for a ratio: 8 degrees left before must
    // be under 2 after.
    EXPECT_LT(Angle(character->transform().GetRotation(), wanted), before / 4);
    glm::vec3 flat = cameraObject->transform().Forward();
    flat.y = 0;
    const glm::vec3 last = manager->GetLastDirection();
    EXPECT_NEAR(Angle(last, flat), 0.0f, 0.01f);
}

TEST_F(AimAndMovementTest, TheCrosshairIsDrawnCentredOnceTheCameraHasReachedTheAimPivot) {
    aim->crosshair = Texture2D::Create("Crosshair", 33, 21);
    overlay().Draw();
    EXPECT_TRUE(overlay().Commands().empty());

    HoldAim(true);
    StepSeconds(0.25);
    ASSERT_TRUE(orbit->IsCustomOffset());
    overlay().Draw();
    EXPECT_TRUE(overlay().Commands().empty()) << "the camera is still on its way";
    // Explains the empty list above: the pivot is still at least 0.05 away from the aim pivot, too
    // far for the crosshair.
    ASSERT_GE(orbit->GetCurrentPivotMagnitude(aim->aimPivotOffset), 0.05f);

    StepSeconds(1);
    overlay().Draw();
    ASSERT_EQ(overlay().Commands().size(), 1u);
    const OverlayTexture& drawn = overlay().Commands()[0];
    EXPECT_EQ(drawn.texture, aim->crosshair);
    // The screen centre is a whole-number half, 801 / 2 = 400 and 601 / 2 = 300, but half the
    // texture keeps its fraction: 400 - 16.5 = 383.5 and 300 - 10.5 = 289.5.
    EXPECT_FLOAT_EQ(drawn.rect.left, 400 - 16.5f);  // 801 / 2 in whole numbers
    EXPECT_FLOAT_EQ(drawn.rect.top, 300 - 10.5f);
    EXPECT_FLOAT_EQ(drawn.rect.width, 33);
    EXPECT_FLOAT_EQ(drawn.rect.height, 21);

    // The aim axis is still held here, so disabling the component is what stops the crosshair.
    aim->SetEnabled(false);
    overlay().Draw();
    EXPECT_TRUE(overlay().Commands().empty());
    overlay().DrawTexture({0, 0, 1, 1}, aim->crosshair);
    EXPECT_TRUE(overlay().Commands().empty());
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Error,
                                   "ScreenOverlay.DrawTexture was called outside the overlay's drawing; dropped."));
}

}  // namespace
