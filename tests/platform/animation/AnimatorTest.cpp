/*
 * Drives an Animator through a small enemy controller and checks which state plays, how far it has
 * got, which events reach a component and how parameters behave. The fixture puts a Receiver and
 * an Animator on one object. Tests set parameters or call Play, advance the world with Step, then
 * read state name, normalized time and the Receiver's counters. The expected numbers rest on a
 * frame of 1/64 s, so changing the frame length or a state's duration shifts most of them. Refused
 * calls are checked through the log.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/animation/Animator.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::HasLogContaining;

namespace {

// An enemy-like controller: idle and walk on a bool, an attack on a trigger from walking, death on a
// trigger from anywhere, and the attack going back to idle when it has played once.
std::shared_ptr<AnimatorController> EnemyController() {
    // Parameters are numbered in the order they are added: Move 0, Attack 1, Die 2, Speed 3, Combo
    // 4. The parameter test reads and writes by these indices, so new ones belong at the end.
    auto c = std::make_shared<AnimatorController>("Enemy");
    c->AddBool("Move").AddTrigger("Attack").AddTrigger("Die").AddFloat("Speed").AddInt("Combo");
    // Idle is added first and is the state the animator starts in. Its transition names Walk
    // before that state exists, so targets are given by name and may be added later. Each state
    // reference is finished with before the next AddState call.
    AnimatorState& idle = c->AddState("Idle", 1.0f, true);
    idle.AddTransition("Walk").When("Move");
    AnimatorState& walk = c->AddState("Walk", 0.5f, true);
    walk.AddTransition("Idle").When("Move", ConditionMode::IfNot);
    walk.AddTransition("attack").When("Attack");
    walk.AddEvent(0.5f, "Footstep");
    AnimatorState& attack = c->AddState("attack", 1.0f, false);
    // This transition has no parameter condition: it is taken when normalized time reaches 1.0,
    // which for this 1 s state means after 64 frames.
    attack.AddTransition("Idle").AtExitTime(1.0f);
    attack.AddEvent(0.5f, "Hit", Value(7));
    // Event times are fractions of the state's length, not seconds: 0.95 of 2 s falls due at 1.9
    // s.
    c->AddState("Two Handed Sword Death", 2.0f, false).AddEvent(0.95f, "OnEnemyDie");
    c->AddAnyStateTransition("Two Handed Sword Death").When("Die");
    return c;
}

// Receives the animation events by name. The names registered here must match those in
// EnemyController, and Hit takes an int because its event carries Value(7).
class Receiver : public Component {
public:
    Receiver() {
        RegisterMethod("Footstep", &Receiver::Footstep);
        RegisterMethod("Hit", &Receiver::Hit);
        RegisterMethod("OnEnemyDie", &Receiver::OnEnemyDie);
    }
    void Footstep() { ++footsteps; }
    void Hit(int damage) { hits.push_back(damage); }
    void OnEnemyDie() { ++deaths; }

    int footsteps = 0;
    std::vector<int> hits;
    int deaths = 0;
};

class AnimatorTest : public test_support::WorldFixture {
protected:
    // The world owns the object and both components, so the raw pointers hold only as long as the
    // object is not destroyed.
    AnimatorTest() {
        GameObject* go = world.CreateGameObject("Enemy");
        receiver = go->AddComponent<Receiver>();
        animator = go->AddComponent<Animator>(EnemyController());
    }
    std::string State() { return animator->GetCurrentAnimatorStateInfo(0).name; }
    float Time() { return animator->GetCurrentAnimatorStateInfo(0).normalizedTime; }

    Receiver* receiver = nullptr;
    Animator* animator = nullptr;
};

// At most one transition is taken per frame here: the bool leads to the walk in one step, and the
// waiting trigger leads on to the attack in the next.
TEST_F(AnimatorTest, TransitionsOnBoolAndTriggerAndAtExitTime) {
    EXPECT_EQ(State(), "Idle");
    animator->SetTrigger("Attack");  // no way to the attack from idle: the trigger waits
    Step(3);
    EXPECT_EQ(State(), "Idle");

    animator->SetBool("Move", true);
    Step();
    EXPECT_EQ(State(), "Walk") << "the bool is read in the same frame";
    Step();
    EXPECT_EQ(State(), "attack") << "the waiting trigger is used from the walk";
    animator->SetBool("Move", false);
    // 60 frames are 0.9375 s, just short of the 1 s attack; the 10 after them pass its end. Move
    // is already false, so the animator then rests in Idle.
    Step(60);
    EXPECT_EQ(State(), "attack") << "the trigger was used up; the attack plays out";
    Step(10);
    EXPECT_EQ(State(), "Idle") << "after one pass of the attack";

    animator->SetBool("Move", true);
    // Two steps, because a leftover trigger would show only in the second: the first enters the
    // walk, the second could leave it for the attack.
    Step(2);
    EXPECT_EQ(State(), "Walk") << "no trigger left to start another attack";

    animator->SetTrigger("Die");
    Step();
    EXPECT_EQ(State(), "Two Handed Sword Death");
    animator->SetTrigger("Die");
    Step(10);
    EXPECT_EQ(State(), "Two Handed Sword Death");
    EXPECT_GT(Time(), 0.05f) << "a transition from any state never restarts the state it leads to";
}

TEST_F(AnimatorTest, EventsFireOncePerPassAtTheirTime) {
    animator->SetBool("Move", true);
    Step();  // into the walk, 0.5 s per pass, footstep at the middle
    Step(128);  // 2 s: four passes
    EXPECT_EQ(receiver->footsteps, 4);

    animator->Play("attack");
    // The attack lasts 1 s, so its event at 0.5 is due at frame 32. Frame 31 stands at 0.484 and
    // must not fire it.
    Step(31);
    EXPECT_TRUE(receiver->hits.empty()) << "31/64 s is just short of the middle";
    Step();
    EXPECT_THAT(receiver->hits, ::testing::ElementsAre(7));
    // These frames carry the attack past its end and back to the walk through Idle, since Move is
    // still set. The hit must not be repeated on the way.
    Step(40);
    EXPECT_EQ(receiver->hits.size(), 1u);

    animator->Play("Two Handed Sword Death");
    // 3 s in a 2 s state bring normalized time to 1.5: it runs on past 1 instead of stopping
    // there.
    Step(64 * 3);
    EXPECT_EQ(receiver->deaths, 1) << "a state that does not loop fires its events once";
    EXPECT_GT(Time(), 1.0f);

    // A method nobody has is reported.
    auto lonely = std::make_shared<AnimatorController>();
    // An event at time 0 fires in the first step after the controller is set.
    lonely->AddState("Open", 0.25f).AddEvent(0.0f, "MoveBoxPosition");
    animator->SetController(lonely);
    Step();
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "'MoveBoxPosition'"));
}

// An event whose receiver swaps the controller and then destroys the object stops the play safely.
class Vanisher : public Component {
public:
    Vanisher() { RegisterMethod("Vanish", &Vanisher::Vanish); }
    // The handler runs while the animator is still going through the events of the controller it
    // replaces. DestroyImmediate ends this component too, so it must stay the last statement:
    // nothing of the object may be touched after it.
    void Vanish() {
        GetComponent<Animator>()->SetController(std::make_shared<AnimatorController>());
        world().DestroyImmediate(&gameObject());
    }
};

TEST_F(AnimatorTest, EventThatEndsItsObjectStopsThePlay) {
    GameObject* box = world.CreateGameObject("Box");
    box->AddComponent<Vanisher>();
    auto controller = std::make_shared<AnimatorController>();
    // The second event, due at 0.3 s, follows the one at 0.25 s that destroys the object, so it
    // must never be delivered. The 40 steps below cover 0.625 s, past both.
    controller->AddState("closeTreasureChest", 0.5f).AddEvent(0.5f, "Vanish").AddEvent(0.6f, "Vanish");
    box->AddComponent<Animator>(controller);
    controller.reset();  // the animator holds the only reference
    Step(40);
    EXPECT_EQ(world.Find("Box"), nullptr);
    EXPECT_THAT(log(), test_support::HasNoEntriesOf(LogLevel::Exception));
}

TEST_F(AnimatorTest, DirectPlayAndStateTests) {
    animator->Play("attack");
    EXPECT_EQ(State(), "attack") << "at once";
    EXPECT_FLOAT_EQ(Time(), 0.0f);
    Step(16);
    EXPECT_FLOAT_EQ(Time(), 0.25f);
    animator->Play("attack");
    EXPECT_FLOAT_EQ(Time(), 0.25f) << "playing the state that plays goes on";
    // The third argument is a start time in normalized units. Giving it restarts even the current
    // state, while leaving it out lets that state run on.
    animator->Play("attack", 0, 0.0f);
    EXPECT_FLOAT_EQ(Time(), 0.0f) << "with a time it starts again";
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("attack"));
    EXPECT_EQ(animator->GetCurrentClipName(0), "attack");

    animator->Play("Nowhere");
    EXPECT_EQ(State(), "attack");
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Warning, "no state named 'Nowhere'"));
    // Asking for a layer that does not exist logs an error and still returns a usable info with an
    // empty name.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).name.empty());
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "layer 1 does not exist"));
}

TEST_F(AnimatorTest, TestOverrideHoldsStateAndTime) {
    animator->ForceStateForTest("attack", 0.51f);
    animator->SetBool("Move", true);
    Step(20);
    EXPECT_EQ(State(), "attack");
    EXPECT_FLOAT_EQ(Time(), 0.51f);
    EXPECT_TRUE(receiver->hits.empty());
    animator->ClearTestOverride();
    // From 0.51 the attack needs 32 more frames to pass 1.0 (0.51 + 32/64 = 1.01), then a frame or
    // so for each change of state, so 40 frames reach the walk.
    Step(40);
    EXPECT_EQ(State(), "Walk") << "the attack played out from 0.51, then idle led on to the walk";
    EXPECT_TRUE(receiver->hits.empty()) << "its hit at 0.5 was already behind";
}

TEST_F(AnimatorTest, ParametersByNameAndIdWithBadNamesRefused) {
    animator->SetFloat("Speed", 2.5f);
    animator->SetInteger(Animator::StringToHash("Combo"), 3);
    EXPECT_FLOAT_EQ(animator->GetFloat(Animator::StringToHash("Speed")), 2.5f);
    EXPECT_EQ(animator->GetInteger("Combo"), 3);

    animator->SetBool("Grounded", true);
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Warning, "Parameter 'Grounded' does not exist."));
    animator->SetFloat("Move", 1.0f);
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Warning, "Parameter 'Move' is not a float."));
    EXPECT_FALSE(animator->GetBool("Move"));

    // Damped: part of the way in one call, there after enough of them.
    animator->SetFloat("Speed", 0.0f);
    animator->SetFloat("Speed", 1.0f, 0.1f, 1.0f / 64.0f);
    const float first = animator->GetFloat("Speed");
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.5f);
    // 120 calls of 1/64 s cover 1.875 s, many times the 0.1 s given for damping, which is why the
    // value is then within 0.001 of the target.
    for (int i = 0; i < 120; ++i) animator->SetFloat("Speed", 1.0f, 0.1f, 1.0f / 64.0f);
    EXPECT_NEAR(animator->GetFloat("Speed"), 1.0f, 1e-3f);

    // What a network sync reads and writes.
    ASSERT_EQ(animator->ParameterCount(), 5);
    EXPECT_EQ(animator->ParameterAt(4)->name, "Combo");
    animator->SetParameterValue(0, Value(true));
    EXPECT_TRUE(animator->GetBool("Move"));
    // A write by index is checked against the parameter's type just as a write by name is.
    animator->SetParameterValue(0, Value(2.0f));
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Warning, "is a bool, not a float"));
    EXPECT_EQ(std::get<int>(animator->GetParameterValue(4)), 3);
}

TEST_F(AnimatorTest, SwitchedOffItStartsOverAndWithoutControllerItWarnsOnce) {
    animator->SetBool("Move", true);
    Step(2);
    EXPECT_EQ(State(), "Walk");
    animator->gameObject().SetActive(false);
    Step();
    animator->gameObject().SetActive(true);
    // Read without a step in between: switching the object back on already shows the first state,
    // with parameters at their defaults.
    EXPECT_EQ(State(), "Idle");
    EXPECT_FALSE(animator->GetBool("Move"));

    Animator* bare = world.CreateGameObject("Box")->AddComponent<Animator>();
    bare->SetTrigger("Open");
    bare->Play("openTreasureChest");
    Step();
    // SetTrigger, Play and the frame itself all ran without a controller, yet a single warning
    // covers them. The count spans the whole test, so the part above must not log a warning
    // either.
    EXPECT_EQ(log().Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(bare->GetCurrentAnimatorStateInfo(0).name.empty());
}

}  // namespace
