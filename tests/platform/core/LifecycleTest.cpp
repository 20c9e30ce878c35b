/*
 * Pins down the order in which the world calls a component's steps and when objects come and go.
 * Most tests attach StepRecorders that append "name.Step" to a shared journal or count updates,
 * change activity or destroy something, step the world and compare. Awake and OnEnable run inside
 * the call that makes the component active, Start waits for the next frame, and destruction waits
 * for the end of a frame. The exact journals are the contract, so reordering the world's loop
 * breaks them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::StepRecorder;
using ::testing::ElementsAre;

namespace {

class LifecycleTest : public test_support::WorldFixture {};

TEST_F(LifecycleTest, CreationEnableAndStartFollowActivity) {
    std::vector<std::string> journal;
    GameObject* go = world.CreateGameObject("thing");
    go->SetActive(false);
    auto* c = go->AddComponent<StepRecorder>(&journal);
    EXPECT_TRUE(journal.empty()) << "an inactive object's component is not created yet";

    go->SetActive(true);
    EXPECT_THAT(journal, ElementsAre("c.Awake", "c.OnEnable"));
    journal.clear();

    // Start runs once, right before the component's first Update, so the second frame adds only
    // Update and LateUpdate.
    Step();
    Step();
    EXPECT_THAT(journal, ElementsAre("c.Start", "c.Update", "c.LateUpdate", "c.Update", "c.LateUpdate"));
    journal.clear();

    go->SetActive(false);
    Step();
    go->SetActive(true);
    Step();
    EXPECT_THAT(journal, ElementsAre("c.OnDisable", "c.OnEnable", "c.Update", "c.LateUpdate"))
        << "no steps while inactive, no second Awake or Start";
    // Two frames before the pause and one after it; the frame spent inactive adds none.
    EXPECT_EQ(c->updates, 3);
}

TEST_F(LifecycleTest, ParentActivityDrivesChildrenAndDisabledComponentsStillAwake) {
    std::vector<std::string> journal;
    GameObject* parent = world.CreateGameObject("parent");
    GameObject* child = world.CreateGameObject("child", &parent->transform());
    parent->SetActive(false);
    auto* c = child->AddComponent<StepRecorder>(&journal, "child");
    c->SetEnabled(false);
    // The child's own flag stays true; only the combined state, which takes the parent into
    // account, is false.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    parent->SetActive(true);
    EXPECT_THAT(journal, ElementsAre("child.Awake")) << "a disabled component is created but not enabled";
    Step();
    EXPECT_EQ(c->updates, 0);

    // Enabling calls OnEnable, but Start was held back as well and comes only now, in the first
    // frame the component takes part in.
    c->SetEnabled(true);
    Step();
    EXPECT_THAT(journal, ElementsAre("child.Awake", "child.OnEnable", "child.Start", "child.Update",
                                     "child.LateUpdate"));

    journal.clear();
    parent->SetActive(false);
    EXPECT_THAT(journal, ElementsAre("child.OnDisable"));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        std::vector<std::string>* journal;
        explicit Spawner(std::vector<std::string>* j) : journal(j) {}
        void Update() override {
            // The guard keeps it to one spawn, since Update runs in both frames of the test.
            if (!spawned) spawned = gameObject().AddComponent<StepRecorder>(journal, "late");
        }
        StepRecorder* spawned = nullptr;
    };
    std::vector<std::string> journal;
    auto* spawner = world.CreateGameObject("spawner")->AddComponent<Spawner>(&journal);
    Step();
    // Adding to an active object runs Awake and OnEnable inside AddComponent, in the middle of the
    // frame. Everything from Start on waits for the next one.
    EXPECT_THAT(journal, ElementsAre("late.Awake", "late.OnEnable")) << "no LateUpdate before Start ran";
    journal.clear();
    Step();
    EXPECT_THAT(journal, ElementsAre("late.Start", "late.Update", "late.LateUpdate"));
    EXPECT_EQ(spawner->spawned->updates, 1);
}

TEST_F(LifecycleTest, DestroyHappensAtEndOfFrameAndRefsReadEmpty) {
    std::vector<std::string> journal;
    GameObject* parent = world.CreateGameObject("parent");
    GameObject* child = world.CreateGameObject("child", &parent->transform());
    auto* pc = parent->AddComponent<StepRecorder>(&journal, "p");
    child->AddComponent<StepRecorder>(&journal, "k");
    // A Ref turns empty when its target is destroyed. The raw pointers beside it do not, so after
    // the step below only the Refs may be asked.
    Ref<GameObject> parentRef(parent);
    Ref<GameObject> childRef(child);
    Ref<StepRecorder> componentRef(pc);
    Step();
    journal.clear();

    world.Destroy(parent);
    EXPECT_TRUE(parentRef) << "still there until the end of the frame";
    Step();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(componentRef);
    // The doomed objects still get a full frame. After it the whole tree is disabled, parent
    // before child, and only then is OnDestroy called in the same order.
    EXPECT_THAT(journal, ElementsAre("p.Update", "k.Update", "p.LateUpdate", "k.LateUpdate", "p.OnDisable",
                                     "k.OnDisable", "p.OnDestroy", "k.OnDestroy"));
    EXPECT_EQ(world.Find("parent"), nullptr);
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DelayedDestroyAndDestroyedComponentOnly) {
    GameObject* go = world.CreateGameObject("timed");
    auto* a = go->AddComponent<StepRecorder>(nullptr);
    auto* b = go->AddComponent<StepRecorder>(nullptr);
    Ref<StepRecorder> aRef(a);
    Ref<GameObject> goRef(go);
    world.Destroy(a);
    // The delay counts from this call. After one frame and 0.25 s about 0.266 s have passed and
    // the object lives; another 0.25 s makes 0.516 s and it is gone.
    world.Destroy(go, 0.5f);
    Step();
    EXPECT_FALSE(aRef);
    // Destroying a component leaves its object and its siblings alone, even one of the same type.
    EXPECT_EQ(go->GetComponent<StepRecorder>(), b);
    StepSeconds(0.25);
    EXPECT_TRUE(goRef);
    StepSeconds(0.25);
    EXPECT_FALSE(goRef);
}

TEST_F(LifecycleTest, ExceptionInAStepIsLoggedAndOthersStillRun) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    // The throwing component is created first and so runs first; the good one gets its Update only
    // if the world catches the exception and goes on.
    world.CreateGameObject("bad")->AddComponent<Thrower>();
    auto* good = world.CreateGameObject("good")->AddComponent<StepRecorder>(nullptr);
    Step();
    EXPECT_EQ(good->updates, 1);
    EXPECT_THAT(log(), test_support::HasLogEntry(LogLevel::Exception, "boom"));
}

TEST_F(LifecycleTest, FixedStepsCatchUpOwedTime) {
    auto* c = world.CreateGameObject("physics")->AddComponent<StepRecorder>(nullptr);
    Step();  // Start runs after this frame's fixed steps
    // Clears what the first frame may have counted. Time now stands at 0.015625 s.
    c->fixedUpdates = 0;
    world.Step(0.1f);
    // Fixed steps come every 0.02 s: the time reaches 0.115625 s, which covers those at 0.02 to
    // 0.10, five in all.
    EXPECT_EQ(c->fixedUpdates, 5);
    world.Step(5.0f);  // a stall counts as 0.3333 s: time 0.448925, fixed steps up to 0.44
    // The steps at 0.12 to 0.44 make 17 more. Without the cap on a stall, 5 s would owe about 250.
    EXPECT_EQ(c->fixedUpdates, 5 + 17);
}

TEST_F(LifecycleTest, LookUpsWalkCreationOrderAndSkipInactive) {
    GameObject* a = world.CreateGameObject("a");
    GameObject* b = world.CreateGameObject("b");
    GameObject* b1 = world.CreateGameObject("b1", &b->transform());
    auto* ra = a->AddComponent<StepRecorder>(nullptr);
    auto* rb1 = b1->AddComponent<StepRecorder>(nullptr);
    a->SetTag("Player");
    b1->SetTag("Player");
    EXPECT_EQ(world.FindObjectOfType<StepRecorder>(), ra);
    EXPECT_EQ(world.FindWithTag("Player"), a);
    EXPECT_EQ(world.FindGameObjectsWithTag("Player").size(), 2u);
    EXPECT_EQ(b->GetComponentInChildren<StepRecorder>(), rb1);
    // The search upwards begins with the object itself, so it finds b1's own Transform and not its
    // parent's.
    EXPECT_EQ(b1->GetComponentInParent<Transform>(), &b1->transform());
    EXPECT_EQ(world.Find("b/b1"), b1);
    EXPECT_EQ(ra->GetComponent<Component>(), &a->transform()) << "base types match, Transform first";

    a->SetActive(false);
    b1->SetActive(false);
    // Inactive objects are left out unless the extra argument asks for them. The same holds for
    // the child search, although b itself is still active.
    EXPECT_EQ(world.FindObjectOfType<StepRecorder>(), nullptr);
    EXPECT_EQ(world.FindObjectOfType<StepRecorder>(true), ra);
    EXPECT_EQ(b->GetComponentInChildren<StepRecorder>(), nullptr);
    EXPECT_EQ(b->GetComponentInChildren<StepRecorder>(true), rb1);
}

}  // namespace
