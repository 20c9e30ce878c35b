// The owner's copy on one device: stick input, speed curves, turning, jumping, the ground and the
// fall-out guard, and the menus that block the character.
#include <cmath>

#include "PlayerTestKit.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiRect.h"

using namespace player_test;

namespace {

class LocomotionTest : public PlayerRoom {
protected:
    // A fatal failure inside Make(1) makes googletest skip the test body, so each test can use
    // world 0 and client 0 without checking them.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Make(1)); }

    // The axes keep their values until they are set again, so one call holds a push through any
    // number of following steps.
    void Stick(float x, float y) {
        In(0).SetAxis("Horizontal", x);
        In(0).SetAxis("Vertical", y);
    }
    // An on-screen joystick of 200 x 200 pixels in the middle of the screen, pushed by (x, y) of its range.
    Joystick* PushedJoystick(glm::vec2 push) {
        World::Scope scope(W(0));
        W(0).GetService<Screen>().SetResolution(800, 600);
        GameObject* go = W(0).CreateGameObject("Joystick");
        RectOf(*go).size = glm::vec2(200.0f);
        auto* stick = go->AddComponent<Joystick>();
        stick->movementRange = 100.0f;
        PointerEvent press;
        press.pointerId = 0;
        // The press lands off centre, so this single event already gives the push without a drag.
        // A push of 0.5 is 50 pixels from the centre, and a push of 1 is 100 pixels, right at the
        // edge of the image. No release follows, so the push holds for the rest of the test.
        press.position = RectOf(*go).ScreenRect().Center() + push * 100.0f;
        stick->OnPointerDown(press);
        return stick;
    }
    float Z(ThirdPersonControllerV2* c) { return c->transform().GetPosition().z; }
};

// All three characters share one device. Two read their own joystick and the third reads the axes,
// which are half pushed as well. They stand 4 units apart, so their capsules of radius 0.5 never
// touch and cannot slow each other.
TEST_F(LocomotionTest, HalfAndFullPushMoveAlike) {
    ThirdPersonControllerV2* half = Spawn(0, glm::vec3(-4, 0, 0));
    ThirdPersonControllerV2* full = Spawn(0, glm::vec3(0, 0, 0));
    ThirdPersonControllerV2* axes = Spawn(0, glm::vec3(4, 0, 0));
    ASSERT_TRUE(half && full && axes);
    half->enableMobileInputs = full->enableMobileInputs = true;
    half->joystick = PushedJoystick({0.0f, 0.5f});
    full->joystick = PushedJoystick({0.0f, 1.0f});
    Stick(0.0f, 0.5f);
    const float start = Z(full);
    Step(20);
    // Without this check the two comparisons below would also pass if nobody moved at all.
    EXPECT_GT(Z(full) - start, 0.1f);
    EXPECT_NEAR(Z(half), Z(full), 1e-5f);
    EXPECT_NEAR(Z(axes), Z(full), 1e-5f);
}

TEST_F(LocomotionTest, FirstFrameOfAHalfPushWithALinearCurve) {
    ThirdPersonControllerV2* c = Spawn(0);
    ASSERT_NE(c, nullptr);
    c->enableMobileInputs = true;
    c->joystick = PushedJoystick({0.0f, 0.5f});
    const glm::vec3 start = c->transform().GetPosition();
    Step();
    // The body moves by the smoothing of 0 toward the Speed stat (5) over one frame, then the speed
    // becomes the curve's: 3.8 x the linear curve at 1/64 s.
    EXPECT_FLOAT_EQ(c->moveSpeed, 5.0f);
    // 0.00308983 units in 1/64 s is a speed of about 0.198, the first small step from 0 toward 5.
    // The curve's speed is not what moves the body in this frame.
    EXPECT_NEAR(c->transform().GetPosition().z - start.z, 0.00308983f, 1e-6f);
    EXPECT_NEAR(c->transform().GetPosition().x - start.x, 0.0f, 1e-6f);
    EXPECT_NEAR(c->speedVelocity, 22.86786f, 1e-3f);
    EXPECT_FLOAT_EQ(c->curveT, 1.0f / 64.0f);
    // 3.8 x 0.015625 = 0.059375. The half push does not enter the product.
    EXPECT_FLOAT_EQ(c->currentSpeed(), 0.059375f);
    // The push of 0.5 is stored as a unit direction. That is why its strength is lost and a half
    // push moves like a full one.
    EXPECT_EQ(c->lastInputDirection, glm::vec3(0, 1, 0));
    Animator& a = *c->animator;
    EXPECT_EQ(a.GetInteger("moveX"), 0);
    EXPECT_EQ(a.GetInteger("moveY"), 1);
    EXPECT_FALSE(a.GetBool("RiffleRun"));
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.059375f);
    EXPECT_FLOAT_EQ(a.GetFloat("MotionSpeed"), 1.2f);
    EXPECT_TRUE(a.GetBool("Grounded"));

    // The Speed stat was read at the start; a later modifier leaves this match's speed alone.
    ASSERT_TRUE(c->Speed);
    c->Speed->AddStatModifier(10.0f, c, eStatOperation::Sum);
    Step();
    EXPECT_FLOAT_EQ(c->moveSpeed, 5.0f);
}

TEST_F(LocomotionTest, OnlyATurnBeyondAbout75DegreesRestartsTheAccelerationCurve) {
    struct Case {
        float degrees;
        bool restarts;
    };
    // 75 and 76 degrees sit on either side of the threshold. 10 and 180 show that the rule also
    // holds far away from it.
    for (const Case& turn : {Case{76.0f, true}, Case{75.0f, false}, Case{180.0f, true}, Case{10.0f, false}}) {
        SCOPED_TRACE(turn.degrees);
        ThirdPersonControllerV2* c = Spawn(0);
        ASSERT_NE(c, nullptr);
        Stick(0.0f, 1.0f);
        // 16 frames of 1/64 s bring the curve time to 0.25, well away from zero, so a restart can
        // be told from simply going on.
        Step(16);
        ASSERT_FLOAT_EQ(c->curveT, 0.25f);
        const float rad = turn.degrees * Deg2Rad;
        // Sine and cosine give a push of full length, turned by the case's angle from the forward
        // push (0, 1).
        Stick(std::sin(rad), std::cos(rad));
        Step();
        // A restart sets the time to 0 and then still counts the current frame, which leaves 1/64.
        // Without a restart it goes on to 17/64 = 0.265625.
        EXPECT_FLOAT_EQ(c->curveT, turn.restarts ? dt() : 0.25f + dt());
        EXPECT_NEAR(c->lastInputDirection.x, std::sin(rad), 1e-5f);
        World::Scope scope(W(0));
        // The next case spawns at the same origin, so this character has to be gone before then.
        W(0).DestroyImmediate(&c->gameObject());
        Stick(0.0f, 0.0f);
    }
}

TEST_F(LocomotionTest, ReleaseRunsDownTheDecelerationCurveToZeroAndAPushGoesOnFromThere) {
    ThirdPersonControllerV2* c = Spawn(0);
    ASSERT_NE(c, nullptr);
    // This curve is twice as steep as the acceleration curve, so the speed shows which of the two
    // is being read.
    c->DecelerationCurve = AnimationCurve::Linear(0, 0, 1, 2);
    Stick(0.0f, 1.0f);
    Step(32);
    ASSERT_FLOAT_EQ(c->curveT, 0.5f);

    Stick(0.0f, 0.000005f);  // shorter than 0.00001: no input
    Step();
    EXPECT_FLOAT_EQ(c->curveT, 0.5f - dt());
    // 3.8 x 2 x 0.484375 = 3.68125. The acceleration curve would give half of that at the same
    // time.
    EXPECT_FLOAT_EQ(c->currentSpeed(), 3.8f * 2.0f * (0.5f - dt()));
    // The direction survives the release. The next push is compared with it, so pushing the same
    // way again does not restart the curve.
    EXPECT_EQ(c->lastInputDirection, glm::vec3(0, 1, 0));
    Step(7);
    // Eight frames since the release: 0.5 - 8/64 = 0.375.
    EXPECT_FLOAT_EQ(c->curveT, 0.375f);

    Stick(0.0f, 1.0f);  // the same way again: up the acceleration curve from where it got to
    Step();
    EXPECT_FLOAT_EQ(c->curveT, 0.375f + dt());

    Stick(0.0f, 0.0f);
    // The time stands at 25/64 here, so 64 frames are more than enough to run out. The exact zeros
    // below show that it stops there and does not turn negative.
    Step(64);
    EXPECT_EQ(c->curveT, 0.0f);
    EXPECT_EQ(c->currentSpeed(), 0.0f);
}

TEST_F(LocomotionTest, TheDecelerationClampEndsAtTheDecelerationCurvesOwnLastKey) {
    struct Case {
        const char* name;
        AnimationCurve acceleration;
        AnimationCurve deceleration;
        float end;
    };
    // The curves differ in their number of keys or in the time of the last one. A last key looked
    // up through the acceleration curve would therefore give a wrong end in these cases.
    const std::vector<Case> cases = {
        {"same keys", AnimationCurve::Linear(0, 0, 1, 1), AnimationCurve::Linear(0, 0, 0.75f, 1), 0.75f},
        {"fewer deceleration keys", AnimationCurve({{0, 0}, {1, 1}, {3, 1}}), AnimationCurve::Linear(0, 0, 1, 1),
         1.0f},
        // Its last key lies beyond the time reached: the release only takes one frame off.
        {"more deceleration keys", AnimationCurve::Linear(0, 0, 1, 1), AnimationCurve({{0, 0}, {0.5f, 1}, {3, 1}}),
         2.0f - 1.0f / 64.0f},
        {"no deceleration keys", AnimationCurve::Linear(0, 0, 1, 1), AnimationCurve(), 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ThirdPersonControllerV2* c = Spawn(0);
        ASSERT_NE(c, nullptr);
        c->AccelerationCurve = k.acceleration;
        c->DecelerationCurve = k.deceleration;
        Stick(0.0f, 1.0f);
        Step(128);
        // 128 frames give 2.0 although the linear acceleration curve ends at 1, so the time is not
        // clamped while the stick is pushed.
        ASSERT_FLOAT_EQ(c->curveT, 2.0f);
        Stick(0.0f, 0.0f);
        Step();
        // The first frame of the release yields the smaller of 2 - 1/64 = 1.984375 and the
        // deceleration curve's last key time. For a last key at 0.75 that is 0.75, and a curve
        // without keys counts as ending at 0.
        EXPECT_FLOAT_EQ(c->curveT, k.end);
        EXPECT_FLOAT_EQ(c->currentSpeed(), 3.8f * k.deceleration.Evaluate(k.end));
        World::Scope scope(W(0));
        W(0).DestroyImmediate(&c->gameObject());
    }
}

TEST_F(LocomotionTest, WithAGunTheCharacterStrafesAndTurnsAwayFromTheCamera) {
    ThirdPersonControllerV2* c = Spawn(0);
    ASSERT_NE(c, nullptr);
    c->global = true;
    Step();  // start
    c->testCharController->hasGunWindows = true;
    c->mainCamera->transform().SetPosition(glm::vec3(6, 3, 0));  // looking away from it is yaw 270
    Stick(0.0f, 1.0f);
    const glm::vec3 start = c->transform().GetPosition();
    Step();
    // The stick does not turn it: it turns by 35 x dt of the way from yaw 0 toward 270.
    EXPECT_NEAR(c->transform().GetEulerAngles().y, 360.0f - 90.0f * 35.0f * dt(), 0.05f);
    const glm::vec3 moved = c->transform().GetPosition() - start;
    ASSERT_GT(glm::length(moved), 0.0f);
    // The facing is read after the step, so the move has to use the yaw already turned in this
    // frame. A move along the old yaw 0 would give only cos 49.2 = 0.65.
    EXPECT_NEAR(glm::dot(glm::normalize(moved), c->transform().Forward()), 1.0f, 1e-4f);  // along its own axis
    EXPECT_TRUE(c->animator->GetBool("RiffleRun"));
    EXPECT_FALSE(c->animator->GetBool("RiffleIdle"));
}

TEST_F(LocomotionTest, CameraRelativeSteeringTurnsTheBodyTowardTheStick) {
    ThirdPersonControllerV2* c = Spawn(0);
    ASSERT_NE(c, nullptr);
    c->global = true;
    GameObject* rig = W(0).CreateGameObject("Rig");
    rig->transform().SetEulerAngles(glm::vec3(0, 90, 0));
    c->cameraTransform = &rig->transform();
    Stick(1.0f, 0.0f);  // right of a camera facing +x: toward yaw 180
    // Two seconds are enough for the gradual turn to settle within half a degree.
    Step(128);
    EXPECT_NEAR(c->transform().GetEulerAngles().y, 180.0f, 0.5f);
    EXPECT_NEAR(c->transform().GetEulerAngles().x, 0.0f, 1e-3f);
    // At yaw 180 forward is -z, so the body has to walk that way and not merely turn on the spot.
    EXPECT_LT(c->transform().GetPosition().z, -1.0f);
}

TEST_F(LocomotionTest, JumpsStartOnlyFromTheGroundInTheIdleStateOrWithAGun) {
    struct Case {
        const char* name;
        bool idleState;
        bool gun;
        bool jumps;
    };
    for (const Case& k : {Case{"idle", true, false, true}, Case{"other state", false, false, false},
                          Case{"other state with a gun", false, true, true}}) {
        SCOPED_TRACE(k.name);
        ThirdPersonControllerV2* c = Spawn(0);
        ASSERT_NE(c, nullptr);
        Step(4);
        // The body has to be standing first, otherwise a refused jump could be due to the air and
        // not to the animator state.
        ASSERT_TRUE(c->isGrounded());
        c->testCharController->hasGunWindows = k.gun;
        // This changes only the animator state. The body stays on the ground, so the state alone
        // decides the case.
        if (!k.idleState) c->animator->Play("Falling");
        auto* body = c->GetComponent<Rigidbody>();
        // The take-off has to cancel this sideways speed, which is why x and z are compared with
        // exact zeros below.
        body->SetVelocity(glm::vec3(3, 0, 2));
        {
            World::Scope scope(W(0));
            c->JumpPayer();
        }
        // JumpPayer only records the request. The next frame carries it out and clears it, so the
        // velocity is read after a further step.
        EXPECT_EQ(c->jumpClicked, k.jumps);
        Step();
        EXPECT_EQ(c->jumped(), k.jumps);
        if (k.jumps) {
            const glm::vec3 v = body->GetVelocity();
            EXPECT_NEAR(v.y, 9.9045f, 1e-3f);
            EXPECT_EQ(v.x, 0.0f);
            EXPECT_EQ(v.z, 0.0f);
            EXPECT_FALSE(c->jumpClicked);
        }
        World::Scope scope(W(0));
        W(0).DestroyImmediate(&c->gameObject());
        Step();
    }
}

TEST_F(LocomotionTest, TapsAndTheJumpButtonInTheAirAreIgnored) {
    ThirdPersonControllerV2* c = Spawn(0);
    ASSERT_NE(c, nullptr);
    Step(4);
    In(0).PressButton("Jump");
    Step();
    In(0).ReleaseButton("Jump");
    ASSERT_TRUE(c->jumped());
    // jumped() is already true in the frame of the press, but the ground check lets go only some
    // frames later.
    ASSERT_TRUE(Until([&] { return !c->isGrounded(); }));
    {
        World::Scope scope(W(0));
        c->JumpPayer();
    }
    EXPECT_FALSE(c->jumpClicked);
    // In the air gravity alone lowers this speed with every frame. A second take-off would bring
    // it back up to the take-off speed and fail the comparison below.
    const float rising = c->GetComponent<Rigidbody>()->GetVelocity().y;
    In(0).PressButton("Jump");
    Step();
    In(0).ReleaseButton("Jump");
    EXPECT_LT(c->GetComponent<Rigidbody>()->GetVelocity().y, rising);  // no second take-off
    // Back on the ground the landing clears the jump.
    ASSERT_TRUE(Until([&] { return c->isGrounded() && !c->jumped(); }));
}

TEST_F(LocomotionTest, ABodyBelowMinusTenIsPutBackAtItsSpawnPoint) {
    struct Case {
        float height;
        bool putBack;
    };
    for (const Case& k : {Case{-10.0f, false}, Case{-10.5f, true}}) {
        SCOPED_TRACE(k.height);
        ThirdPersonControllerV2* c = Spawn(0);
        ASSERT_NE(c, nullptr);
        // With gravity on, the body at exactly -10 would sink below the limit during the step, and
        // the first case would test nothing.
        c->GetComponent<Rigidbody>()->SetUseGravity(false);
        // This point differs from the origin where the character was spawned, so the test can tell
        // which of the two is used. It is set before the first step and has to survive it.
        c->defaultPos = glm::vec3(5, 1, 5);
        Step();
        // The yaw of 40 degrees shows that the put-back resets the rotation as well as the
        // position.
        const glm::quat turned = Euler(0, 40, 0);
        c->transform().SetPositionAndRotation(glm::vec3(20, k.height, 20), turned);
        Step();
        if (k.putBack) {
            EXPECT_EQ(c->transform().GetPosition(), glm::vec3(5, 1, 5));
            EXPECT_NEAR(Angle(c->transform().GetRotation(), glm::quat(1, 0, 0, 0)), 0.0f, 1e-3f);
        } else {
            // The limit itself does not count as fallen: only a height below -10 triggers the
            // put-back.
            EXPECT_EQ(c->transform().GetPosition(), glm::vec3(20, -10, 20));
        }
        World::Scope scope(W(0));
        W(0).DestroyImmediate(&c->gameObject());
    }
}

TEST_F(LocomotionTest, MenusBlockTheCharacterAndLeaveTheCursorUnlockedButHidden) {
    ThirdPersonControllerV2* c = Spawn(0);
    ASSERT_NE(c, nullptr);
    Step();
    World::Scope scope(W(0));
    // The cursor starts out locked, so that its release by BlockMovement can be seen.
    In(0).SetCursorLockState(CursorLockMode::Locked);
    c->BlockMovement();
    EXPECT_EQ(In(0).CursorLockState(), CursorLockMode::None);
    EXPECT_TRUE(In(0).CursorVisible());
    EXPECT_FALSE(c->canMove);
    EXPECT_FALSE(c->mobileUI->activeSelf());
    c->CallMethod("OnMove", {1.0f, 0.5f});
    // Input that arrives while the character is blocked is dropped, not kept for later.
    EXPECT_EQ(c->currentInput, glm::vec2(0.0f));

    c->UnblockMovement();
    // Unblocking hides the cursor again but does not restore the lock that was in place before
    // BlockMovement.
    EXPECT_EQ(In(0).CursorLockState(), CursorLockMode::None);
    EXPECT_FALSE(In(0).CursorVisible());
    EXPECT_TRUE(c->canMove);
    EXPECT_TRUE(c->mobileUI->activeSelf());
    c->CallMethod("OnMove", {1.0f, 0.5f});
    // The same call now gets through, and the vector is stored as given, without being scaled to
    // unit length.
    EXPECT_EQ(c->currentInput, glm::vec2(1.0f, 0.5f));
}

}  // namespace
