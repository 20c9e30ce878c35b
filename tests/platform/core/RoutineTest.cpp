/*
 * Runs coroutines owned by a component and checks when each section between two waits is executed.
 * The Worker's routines write to its steps list, and the tests move time forward with Step and
 * compare the list. A routine runs up to its first wait inside StartCoroutine, and later sections
 * run while the world steps. The other tests cover what ends a routine early: deactivation,
 * destruction, an explicit stop or an exception.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using ::testing::ElementsAre;

namespace {

class RoutineTest : public test_support::WorldFixture {};

struct Worker : Component {
    std::vector<std::string> steps;
    bool flag = false;

    Routine Timed() {
        steps.push_back("begin@" + std::to_string(world().GetTime().frameCount));
        co_await WaitForSeconds{0.25f};
        steps.push_back("after@" + std::to_string(world().GetTime().frameCount));
    }
    // Waits after the last entry as well, so it needs three frames after the start to finish: two
    // for the remaining entries and one to run off the end.
    Routine Frames() {
        for (int i = 0; i < 3; ++i) {
            steps.push_back("frame" + std::to_string(i));
            co_await NextFrame{};
        }
    }
    Routine UntilFlag() {
        co_await WaitUntil{[this] { return flag; }};
        steps.push_back("flag");
        co_await WaitForEndOfFrame{};
        steps.push_back("end of frame");
    }
    // The wait comes first so that the exception is raised while the world steps, not inside
    // StartCoroutine.
    Routine Throws() {
        co_await NextFrame{};
        throw std::runtime_error("routine failed");
    }
};

TEST_F(RoutineTest, FirstStepRunsAtOnceAndWaitResumesOnFirstFrameTimeHasPassed) {
    auto* w = world.CreateGameObject("w")->AddComponent<Worker>();
    Step();  // frame 1, time 1/64
    w->StartCoroutine(w->Timed());
    EXPECT_THAT(w->steps, ElementsAre("begin@1"));
    // Due at 1/64 + 0.25 = 17/64: frame 17 has time exactly 17/64.
    Step(15);
    // Frame 16 has time 16/64, one frame short of the due time.
    EXPECT_EQ(w->steps.size(), 1u);
    Step();
    EXPECT_THAT(w->steps, ElementsAre("begin@1", "after@17"));
}

TEST_F(RoutineTest, NextFrameUntilAndEndOfFrame) {
    auto* w = world.CreateGameObject("w")->AddComponent<Worker>();
    auto frames = w->StartCoroutine(w->Frames());
    EXPECT_THAT(w->steps, ElementsAre("frame0"));
    Step();
    Step();
    EXPECT_THAT(w->steps, ElementsAre("frame0", "frame1", "frame2"));
    // All entries are written, but the routine is still held by its third wait.
    EXPECT_TRUE(frames.IsRunning());
    Step();
    EXPECT_FALSE(frames.IsRunning());

    w->steps.clear();
    w->StartCoroutine(w->UntilFlag());
    Step(3);
    EXPECT_TRUE(w->steps.empty());
    w->flag = true;
    Step();
    EXPECT_THAT(w->steps, ElementsAre("flag", "end of frame")) << "end-of-frame waits finish in the same frame";
}

TEST_F(RoutineTest, StopsWhenObjectDeactivatedOrDestroyedButNotWhenDisabled) {
    GameObject* go = world.CreateGameObject("w");
    auto* w = go->AddComponent<Worker>();
    auto a = w->StartCoroutine(w->Frames());
    w->SetEnabled(false);
    Step();
    EXPECT_TRUE(a.IsRunning()) << "a disabled component's routines go on";
    go->SetActive(false);
    // Deactivation ends the routine at once, without a step.
    EXPECT_FALSE(a.IsRunning());
    go->SetActive(true);
    Step();
    // The second entry came while the component was disabled. Reactivating the object doesn't
    // revive the routine, or "frame2" would follow.
    EXPECT_THAT(w->steps, ElementsAre("frame0", "frame1"));

    auto b = w->StartCoroutine(w->Frames());
    world.Destroy(go);
    Step();
    EXPECT_FALSE(b.IsRunning());
}

TEST_F(RoutineTest, StartingOnInactiveObjectIsRefusedAndStopWorks) {
    GameObject* go = world.CreateGameObject("sleeper");
    auto* w = go->AddComponent<Worker>();
    go->SetActive(false);
    RoutineHandle refused = w->StartCoroutine(w->Frames());
    // A refused start gives an empty handle, and not even the section before the first wait runs.
    EXPECT_FALSE(refused);
    EXPECT_TRUE(w->steps.empty());
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Error, "'sleeper' is inactive"));

    go->SetActive(true);
    auto h = w->StartCoroutine(w->Frames());
    w->StopCoroutine(h);
    Step(3);
    // The first section ran inside StartCoroutine, before the stop, so its entry remains.
    EXPECT_THAT(w->steps, ElementsAre("frame0"));
}

TEST_F(RoutineTest, ExceptionEndsRoutineWithLogEntry) {
    auto* w = world.CreateGameObject("w")->AddComponent<Worker>();
    auto h = w->StartCoroutine(w->Throws());
    Step();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_THAT(log(), test_support::HasLogEntry(LogLevel::Exception, "routine failed"));
}

}  // namespace
