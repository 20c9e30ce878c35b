/*
 * Checks when awaiting code resumes, how results and failures travel through tasks, and what
 * becomes of pending work when its component or world goes away. Most tests start a coroutine on a
 * component, settle a completion source from outside, and then step the world, because a waiting
 * caller resumes during a frame and not inside the call that settles the source. A journal of
 * strings records what ran and in which order. The frame numbers in some entries make the expected
 * counts depend on the exact number of steps taken before them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using ::testing::ElementsAre;

namespace {

class TaskTest : public test_support::WorldFixture {};

// A component that awaits work produced outside it, like a cloud load.
struct Client : Component {
    std::vector<std::string> journal;

    // The tasks are taken by value, so they live in the coroutine's frame and stay valid across
    // its suspensions. The second is not looked at until the first has finished, whichever is
    // settled earlier.
    Task<int> LoadTwice(Task<int> first, Task<int> second) {
        int a = co_await first;
        journal.push_back("first " + std::to_string(a) + " @" + std::to_string(world().GetTime().frameCount));
        int b = co_await second;
        journal.push_back("second " + std::to_string(b));
        co_return a + b;
    }
    Task<void> Fails(Task<int> source) {
        try {
            co_await source;
        } catch (const std::exception& e) {
            journal.push_back(std::string("caught ") + e.what());
            // Rethrowing is what makes the returned task faulted. Swallowing the exception here
            // would let it complete normally, and neither the awaiter nor the log would see the
            // failure.
            throw;
        }
    }
};

// Lets a test run code from inside a component's own update, so a task can be started in the
// middle of a frame.
struct Starter : Component {
    std::function<void(Starter&)> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
};

TEST_F(TaskTest, ContinuationsRunInTheFrameContinuationStep) {
    auto* client = world.CreateGameObject("client")->AddComponent<Client>();
    TaskCompletionSource<int> first, second;
    Task<int> total;
    auto* starter = world.CreateGameObject("starter")->AddComponent<Starter>();
    starter->onUpdate = [&](Starter& self) {
        // A default-made task is not valid, which tells a load not yet started from one under way.
        if (!total.Valid()) total = client->LoadTwice(first.GetTask(), second.GetTask());
        self.onUpdate = nullptr;
    };
    Step();
    first.SetResult(2);  // finished outside any step: the awaiting caller resumes in the next frame
    EXPECT_TRUE(client->journal.empty());
    Step();
    // The first step started the load and the second resumed it, hence frame 2.
    EXPECT_THAT(client->journal, ElementsAre("first 2 @2"));
    second.SetResult(40);
    Step();
    ASSERT_TRUE(total.IsCompleted());
    EXPECT_EQ(total.Result(), 42);
}

TEST_F(TaskTest, ExceptionReachesAwaiterAndFireAndForgetLogsIt) {
    auto* client = world.CreateGameObject("client")->AddComponent<Client>();
    TaskCompletionSource<int> source;
    Task<void> failing;
    world.RunAs(client, [&] { failing = client->Fails(source.GetTask()); });
    // The task is still pending when it is detached. The log entry appears once the failure has
    // been delivered, and the handle can still be queried afterwards.
    FireAndForget(failing);
    source.SetError(std::runtime_error("request failed"));
    Step();
    EXPECT_THAT(client->journal, ElementsAre("caught request failed"));
    EXPECT_TRUE(failing.IsFaulted());
    EXPECT_THAT(log(), test_support::HasLogEntry(LogLevel::Exception, "request failed"));
}

TEST_F(TaskTest, EveryAwaiterOfOneTaskResumesAndSeesItsFailure) {
    // A queue awaits the work before it, a caller awaits it for its result, and FireAndForget logs it.
    auto* client = world.CreateGameObject("client")->AddComponent<Client>();
    TaskCompletionSource<int> source;
    Task<void> first, second;
    world.RunAs(client, [&] {
        first = client->Fails(source.GetTask());
        second = client->Fails(source.GetTask());
    });
    // The second task is deliberately left undetached: both fail, yet the log must hold a single
    // entry.
    FireAndForget(first);
    source.SetError(std::runtime_error("store unreachable"));
    Step();
    EXPECT_THAT(client->journal, ElementsAre("caught store unreachable", "caught store unreachable"));
    EXPECT_TRUE(first.IsFaulted());
    EXPECT_TRUE(second.IsFaulted());
    EXPECT_EQ(log().Count(LogLevel::Exception), 1u) << "the detached one is logged";

    TaskCompletionSource<int> value;
    Task<int> a, b;
    world.RunAs(client, [&] {
        // The tasks made from ready results need no further frame, so one step finishes both loads
        // once the shared value arrives: 10 + 1 and 10 + 2, together 23.
        a = client->LoadTwice(value.GetTask(), FromResult(1));
        b = client->LoadTwice(value.GetTask(), FromResult(2));
    });
    value.SetResult(10);
    Step();
    ASSERT_TRUE(a.IsCompleted() && b.IsCompleted());
    EXPECT_EQ(a.Result() + b.Result(), 23);
}

TEST_F(TaskTest, ContinuationOfDestroyedComponentDoesNotRun) {
    GameObject* go = world.CreateGameObject("client");
    auto* client = go->AddComponent<Client>();
    TaskCompletionSource<int> first, second;
    Task<int> total;
    // Starting the work on the client's behalf ties it to that component, so destroying the object
    // drops it.
    world.RunAs(client, [&] { total = client->LoadTwice(first.GetTask(), second.GetTask()); });
    std::vector<std::string>* journal = &client->journal;
    (void)journal;
    world.Destroy(go);
    Step();
    // The source is settled after its awaiter is gone. This must not resume the coroutine, whose
    // component no longer exists.
    first.SetResult(1);
    Step();
    EXPECT_TRUE(total.IsFaulted()) << "the caller learns the work was dropped";
    EXPECT_THROW(total.Result(), TaskCanceled);
    EXPECT_THAT(log(), test_support::HasNoEntriesOf(LogLevel::Exception));
}

// Both delays run from the same moment, so the wait lasts as long as the longer one, 250 ms, and
// not their sum. The journal is held by reference and must outlive the coroutine.
Task<void> WaitForBoth(std::vector<std::string>& journal) {
    std::vector<Task<void>> delays;
    delays.push_back(Delay(100));
    delays.push_back(Delay(250));
    co_await WhenAll(std::move(delays));
    journal.push_back("both @" + std::to_string(World::Current()->GetTime().frameCount));
}

TEST_F(TaskTest, DelayAndWhenAll) {
    std::vector<std::string> journal;
    // Takes the world to frame 1 without any time passing. The four frames that follow reach 0.25
    // s on frame 5, and 0.0625 is exact in binary, so no rounding pushes the end of the delay into
    // a later frame.
    world.Step(0.0f);
    Task<void> t = WaitForBoth(journal);
    world.StepFrames(4, 0.0625f);  // 0.25 s
    EXPECT_THAT(journal, ElementsAre("both @5"));
    EXPECT_TRUE(t.IsCompleted());

    std::vector<Task<int>> ready;
    ready.push_back(FromResult(1));
    ready.push_back(FromResult(2));
    Task<std::vector<int>> values = WhenAll(std::move(ready));
    // No step is taken: waiting for tasks that are already complete is itself complete at once,
    // with the values in the order the tasks were given.
    ASSERT_TRUE(values.IsCompleted());
    EXPECT_EQ(values.Result(), (std::vector<int>{1, 2}));
    std::vector<Task<void>> mixed;
    mixed.push_back(CompletedTask());
    mixed.push_back(FromException(std::runtime_error("x")));
    Task<void> failed = WhenAll(std::move(mixed));
    EXPECT_TRUE(failed.IsFaulted());
}

TEST_F(TaskTest, PendingWorkIsDroppedCleanlyWithItsWorld) {
    // Run under the address sanitizer, this shows no coroutine frame is leaked or freed twice.
    auto other = std::make_unique<World>(test_support::QuietConfig("other"));
    // This source is never settled and is still alive when the world is reset, so the load is
    // pending on it at that moment.
    TaskCompletionSource<int> never;
    {
        // Makes the second world current while the work is started. The block closes before the
        // reset, so the scope does not outlast its world.
        World::Scope inOther(*other);
        auto* client = other->CreateGameObject("client")->AddComponent<Client>();
        other->RunAs(client, [&] { FireAndForget(client->LoadTwice(never.GetTask(), FromResult(1))); });
        FireAndForget(Delay(10000));
    }
    other.reset();
    SUCCEED();
}

}  // namespace
