/*
 * Checks which behaviours the manager runs in a frame and who may stop a sprint. The current
 * subscribed behaviour runs by default, overriding behaviours take its place, and a temporary lock
 * with a positive code gives it back control. The test behaviours count the hooks called on them;
 * a check usually clears the counters, runs one frame with physics and asks who ran. Codes belong
 * to classes, which is why the test needs several nearly empty ones.
 */
#include <gtest/gtest.h>

#include "LegacyKitFixture.h"
#include "platform/math/MathUtil.h"
#include "player/legacy/LocomotionBehaviour.h"

using namespace platform;

namespace {

// Counts the hooks the manager runs on it.
class CountingBehaviour : public LocomotionBehaviour {
public:
    int fixedSteps = 0;
    int lateSteps = 0;
    int overridden = 0;
    void LocalFixedUpdate() override { ++fixedSteps; }
    void LocalLateUpdate() override { ++lateSteps; }
    void OnOverride() override { ++overridden; }
    void Clear() { fixedSteps = lateSteps = overridden = 0; }
    // Not the opposite of Idle: with one fixed step and no late step both return false, so a
    // behaviour that is only half run fails either expectation.
    bool Ran() const { return fixedSteps > 0 && lateSteps > 0; }
    bool Idle() const { return fixedSteps == 0 && lateSteps == 0; }
};
class WalkBehaviour : public CountingBehaviour {
public:
    // Subscribing puts it in the manager's list; registering it as default makes it the one that
    // runs when nothing else is current.
    void Start() override {
        behaviourManager->SubscribeBehaviour(this);
        behaviourManager->RegisterDefaultBehaviour(behaviourCode);
    }
};
class RunBehaviour : public CountingBehaviour {
public:
    bool sprintAllowed = true;
    void Start() override { behaviourManager->SubscribeBehaviour(this); }
    // Copies the switch every frame, so a change to sprintAllowed reaches the manager only after
    // this Update has run.
    void Update() override { canSprint = sprintAllowed; }
};
// Neither this class nor the next subscribes itself, so their hooks run only while they are
// overriding.
class PeekBehaviour : public CountingBehaviour {};
class LeanBehaviour : public CountingBehaviour {};

class BehaviourManagerTest : public legacy_test::LegacyKitFixture {
protected:
    BehaviourManagerTest() {
        walk = character->AddComponent<WalkBehaviour>();
        run = character->AddComponent<RunBehaviour>();
        peek = character->AddComponent<PeekBehaviour>();
        lean = character->AddComponent<LeanBehaviour>();
        // Lets the Start hooks subscribe the behaviours; the counts from this frame are then
        // thrown away so tests begin at zero.
        Step();
        ClearAll();
    }
    void ClearAll() {
        // The casts give the list a single element type, which the compiler cannot deduce from
        // four different pointer types.
        for (CountingBehaviour* b : {static_cast<CountingBehaviour*>(walk), static_cast<CountingBehaviour*>(run),
                                     static_cast<CountingBehaviour*>(peek), static_cast<CountingBehaviour*>(lean)}) {
            b->Clear();
        }
    }
    // A frame long enough for at least one physics step.
    void StepWithPhysics() {
        // Clearing first limits the counts to this one frame. It also resets the override notices,
        // so those must be checked before the next call.
        ClearAll();
        world.Step(0.05f);
    }

    WalkBehaviour* walk = nullptr;
    RunBehaviour* run = nullptr;
    PeekBehaviour* peek = nullptr;
    LeanBehaviour* lean = nullptr;
};

TEST_F(BehaviourManagerTest, CodesFollowTheClass) {
    // A second component of the same class gets the same code, so a code names a class and not an
    // instance.
    auto* secondWalk = character->AddComponent<WalkBehaviour>();
    EXPECT_EQ(secondWalk->GetBehaviourCode(), walk->GetBehaviourCode());
    EXPECT_NE(walk->GetBehaviourCode(), run->GetBehaviourCode());
    EXPECT_NE(peek->GetBehaviourCode(), lean->GetBehaviourCode());
    for (const LocomotionBehaviour* b : {static_cast<const LocomotionBehaviour*>(walk),
                                         static_cast<const LocomotionBehaviour*>(peek),
                                         static_cast<const LocomotionBehaviour*>(aim)}) {
        EXPECT_NE(b->GetBehaviourCode(), 0);
    }
}

TEST_F(BehaviourManagerTest, OnlyTheCurrentSubscribedBehaviourRunsAndRegisteringKeepsANonDefaultOne) {
    EXPECT_EQ(manager->GetDefaultBehaviour(), walk->GetBehaviourCode());
    StepWithPhysics();
    EXPECT_TRUE(walk->Ran());
    EXPECT_TRUE(run->Idle());

    // Walk is current and is the default, so run may replace it. The second call finds run in
    // place and is ignored.
    manager->RegisterBehaviour(run->GetBehaviourCode());
    manager->RegisterBehaviour(peek->GetBehaviourCode());  // run is not the default: it stays
    EXPECT_TRUE(manager->IsCurrentBehaviour(run->GetBehaviourCode()));
    StepWithPhysics();
    EXPECT_TRUE(run->Ran());
    EXPECT_TRUE(walk->Idle());

    manager->UnregisterBehaviour(peek->GetBehaviourCode());  // not current: nothing changes
    EXPECT_TRUE(manager->IsCurrentBehaviour(run->GetBehaviourCode()));
    run->SetEnabled(false);  // a disabled current behaviour does not run
    StepWithPhysics();
    EXPECT_TRUE(run->Idle());
    // Disabling the current behaviour does not bring the default back; nobody runs until run is
    // unregistered or enabled again.
    EXPECT_TRUE(walk->Idle());
    run->SetEnabled(true);
    manager->UnregisterBehaviour(run->GetBehaviourCode());
    EXPECT_TRUE(manager->IsCurrentBehaviour(walk->GetBehaviourCode()));
}

TEST_F(BehaviourManagerTest, OverridesTakeOverOnceEachAndTellOnlyTheCurrentBehaviourOnce) {
    EXPECT_FALSE(manager->IsOverriding());
    EXPECT_TRUE(manager->OverrideWithBehaviour(peek));
    EXPECT_FALSE(manager->OverrideWithBehaviour(peek));
    EXPECT_TRUE(manager->OverrideWithBehaviour(lean));
    // Two overrides were added but one notice was sent: peek found the list empty, lean did not.
    EXPECT_EQ(walk->overridden, 1);  // only when the list was empty
    EXPECT_EQ(run->overridden, 0);   // subscribed but not current
    EXPECT_TRUE(manager->IsOverriding());
    EXPECT_TRUE(manager->IsOverriding(peek));
    EXPECT_FALSE(manager->IsOverriding(walk));

    // Overriding behaviours share the frame: both run, and the current subscribed one pauses.
    StepWithPhysics();
    EXPECT_TRUE(peek->Ran());
    EXPECT_TRUE(lean->Ran());
    EXPECT_TRUE(walk->Idle());

    EXPECT_TRUE(manager->RevokeOverridingBehaviour(peek));
    EXPECT_FALSE(manager->RevokeOverridingBehaviour(peek));
    // One override left is enough to keep the subscribed behaviour paused.
    StepWithPhysics();
    EXPECT_TRUE(peek->Idle());
    EXPECT_TRUE(lean->Ran());
    peek->SetEnabled(false);
    EXPECT_TRUE(manager->OverrideWithBehaviour(peek));
    StepWithPhysics();
    EXPECT_TRUE(peek->Ran()) << "overriding behaviours run whether enabled or not";
    // The count was cleared by the last step, and lean was still overriding when peek came back,
    // so no new notice was due.
    EXPECT_EQ(walk->overridden, 0);
}

TEST_F(BehaviourManagerTest, APositiveLockKeepsTheSubscribedBehaviourInChargeANegativeOneDoesNot) {
    // Peek stays in the overriding list for both cases, so the sign of the lock alone decides who
    // runs.
    ASSERT_TRUE(manager->OverrideWithBehaviour(peek));
    struct Case {
        int lock;
        bool walkRuns;
    };
    for (const Case c : {Case{7, true}, Case{-7, false}}) {
        manager->LockTempBehaviour(c.lock);
        manager->LockTempBehaviour(5);  // already held: refused
        // Asked with a code, the status means "locked by someone else": with 7 holding the lock it
        // is true for 5 and false for 7.
        EXPECT_TRUE(manager->GetTempLockStatus(5)) << c.lock;
        EXPECT_FALSE(manager->GetTempLockStatus(c.lock)) << c.lock;
        StepWithPhysics();
        EXPECT_EQ(walk->Ran(), c.walkRuns) << c.lock;
        EXPECT_EQ(peek->Ran(), !c.walkRuns) << c.lock;
        manager->UnlockTempBehaviour(5);  // not the holder
        EXPECT_TRUE(manager->GetTempLockStatus()) << c.lock;
        // The holder must release the lock before the next case, or the lock with -7 would be
        // refused as the one with 5 was.
        manager->UnlockTempBehaviour(c.lock);
        EXPECT_FALSE(manager->GetTempLockStatus()) << c.lock;
    }
}

TEST_F(BehaviourManagerTest, AnyBehaviourInEitherListCanDenySprinting) {
    input().PressButton("Sprint");
    input().SetAxis("Vertical", 1);
    // Gives the axis a few frames to rise, since sprinting needs movement as well as the button.
    Step(8);
    EXPECT_TRUE(manager->IsSprinting());
    EXPECT_FLOAT_EQ(orbit->GetTargetFOV(), 100.0f);

    run->sprintAllowed = false;  // subscribed, not current, still has a say
    Step(2);  // its own step, then the manager's
    EXPECT_FALSE(manager->CanSprint());
    EXPECT_FLOAT_EQ(orbit->GetTargetFOV(), 60.0f);

    run->sprintAllowed = true;
    Step(2);
    EXPECT_TRUE(manager->IsSprinting());
    input().SetAxis("Vertical", 0);
    // The button is still down and run allows sprinting again, so the missing movement is what
    // ends the sprint.
    Step(30);  // the axis settles at rest
    EXPECT_FALSE(manager->IsSprinting()) << "sprinting needs movement";
    EXPECT_FLOAT_EQ(orbit->GetTargetFOV(), 60.0f);
}

}  // namespace
