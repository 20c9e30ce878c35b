/*
 * Checks a signed-in player's key-value store through OnlineServices: what comes back, what is
 * refused and when answers arrive. A call returns its task at once, and the answer is delivered
 * while the world steps, so the tests either await each call or hold several tasks to observe
 * their order. Values come back as text whatever type they were saved with. Requests are answered
 * in the order they were issued, and one that fails does not hold up those behind it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "OnlineTestUtil.h"
#include "platform/online/CloudLimits.h"

using namespace platform;
using online_test::Await;
using online_test::FailureOf;
using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

namespace {

class CloudStoreTest : public online_test::OnlineFixture {};

// Waits for a task and drops its result, so that load and list fit the same Task<void> signature
// as save. An exception from the inner task still passes through co_await, so FailureOf sees it.
// The task is taken by value and so lives as long as the coroutine.
template <class T>
Task<void> Ignore(Task<T> task) {
    co_await task;
}

TEST_F(CloudStoreTest, LoadGivesTextOfExistingKeysOnlyAndListKeepsFirstWriteOrder) {
    SignIn();
    // The boolean is stored as text: true is read back as "true" and, after the second save, false
    // as "false".
    Await(world, services().ForceSaveAsync({{"NickName", "Ann"}, {"EverSeenIntro", true}, {"MaxWave", "4"}}));
    // A key that was not saved is left out of the result; it does not fail the load or come back
    // as an empty value.
    auto values = Await(world, services().LoadAsync({"NickName", "EverSeenIntro", "MaxWave", "Missing"}));
    EXPECT_THAT(values, UnorderedElementsAre(Pair("NickName", "Ann"), Pair("EverSeenIntro", "true"),
                                             Pair("MaxWave", "4")));

    // Force-save replaces; an updated key keeps its place in the list, a new one goes last.
    Await(world, services().ForceSaveAsync({{"NickName", "Bob"}, {"EverSeenIntro", false}}));
    Await(world, services().ForceSaveAsync({{"UpgradeLevel", "2"}}));
    values = Await(world, services().LoadAsync({"NickName", "EverSeenIntro"}));
    EXPECT_EQ(values["NickName"], "Bob");
    EXPECT_EQ(values["EverSeenIntro"], "false");
    // Keys of one save are listed by name and not as typed: NickName stands first in the call but
    // third here. UpgradeLevel is last because it came with a later save.
    EXPECT_THAT(Await(world, services().ListAllKeysAsync()),
                ElementsAre("EverSeenIntro", "MaxWave", "NickName", "UpgradeLevel"));
}

TEST_F(CloudStoreTest, AnswersComeInTheFrameInIssueOrder) {
    SignIn();
    for (int delay : {0, 3}) {
        SCOPED_TRACE("delay " + std::to_string(delay));
        backend->SetDelayFrames(delay);
        // A different value for each delay, "wave0" and "wave3", so the second pass cannot succeed
        // on what the first one left in the store.
        const std::string value = "wave" + std::to_string(delay);
        // Issued back to back, as a caller would within one step.
        Task<void> save = services().ForceSaveAsync({{"MaxWave", value}});
        Task<std::map<std::string, std::string>> load = services().LoadAsync({"MaxWave"});
        EXPECT_FALSE(save.IsCompleted()) << "never answered inside the call";
        EXPECT_FALSE(load.IsCompleted());
        const int64_t issued = world.GetTime().frameCount;
        auto values = Await(world, load);
        // Only the load was awaited. That the save is complete too shows that the later request
        // did not overtake it.
        EXPECT_TRUE(save.IsCompleted());
        EXPECT_EQ(values["MaxWave"], value) << "the load sees the save issued before it";
        // The two requests wait out their delays one after the other, plus at least one frame: 2 *
        // 0 + 1 = 1 frame without delay and 2 * 3 + 1 = 7 with a delay of 3.
        EXPECT_GE(world.GetTime().frameCount - issued, 2 * delay + 1);
    }
}

// A component awaiting a load resumes in the continuation step of the frame that answered it.
struct Loader : Component {
    std::string seen;
    // Stays -1 until the load has been answered, so a Run that did not resume cannot match a real
    // frame number.
    int64_t frame = -1;
    Task<void> Run() {
        std::set<std::string> keys{"NickName"};  // not a braced list inside co_await: GCC miscompiles it
        auto values = co_await OnlineServices::Current().LoadAsync(std::move(keys));
        seen = values["NickName"];
        // Taken after the co_await, so it is the frame of resumption and not the one in which the
        // load was issued.
        frame = world().GetTime().frameCount;
    }
    void Update() override {
        // Update runs on every frame, so the flag limits the component to one load.
        if (!started) FireAndForget(Run());
        started = true;
    }
    bool started = false;
};

TEST_F(CloudStoreTest, AwaitingComponentResumesInTheSameFrame) {
    SignIn();
    Await(world, services().ForceSaveAsync({{"NickName", "Ann"}}));
    auto* loader = world.CreateGameObject("loader")->AddComponent<Loader>();
    // A single step has to cover the request, its answer and the resumption of Run; a resumption
    // put off to the next frame would leave seen empty.
    Step();
    EXPECT_EQ(loader->seen, "Ann");
    EXPECT_EQ(loader->frame, world.GetTime().frameCount);
}

TEST_F(CloudStoreTest, CallsBeforeInitialisationOrSignInFailAsFailedRequests) {
    using Call = std::function<Task<void>(OnlineServices&)>;
    // Stored as functions and not as tasks because each call is issued twice: once before
    // initialisation and once between initialisation and sign-in.
    const std::vector<std::pair<std::string, Call>> calls = {
        {"load", [](OnlineServices& s) { return Ignore(s.LoadAsync({"MaxWave"})); }},
        {"save",
         [](OnlineServices& s) {
             return s.ForceSaveAsync({{"MaxWave", "1"}});
         }},
        {"list", [](OnlineServices& s) { return Ignore(s.ListAllKeysAsync()); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        auto failure = FailureOf(world, call(services()));
        EXPECT_EQ(failure.error, OnlineError::NotInitialized);
        EXPECT_FALSE(failure.authentication);
    }
    EXPECT_EQ(FailureOf(world, services().SignInAnonymouslyAsync()).error, OnlineError::NotInitialized);

    Await(world, services().InitializeAsync());
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        auto failure = FailureOf(world, call(services()));
        // The error has moved from NotInitialized to NotSignedIn, and neither counts as an
        // authentication failure, since no sign-in was attempted.
        EXPECT_EQ(failure.error, OnlineError::NotSignedIn);
        EXPECT_FALSE(failure.authentication);
    }
    EXPECT_EQ(backend->Requests(), 1) << "only the initialisation reached the backend";
}

TEST_F(CloudStoreTest, KeysAndValuesOutsideTheLimitsAreRefused) {
    SignIn();
    struct Case {
        std::string key;
        size_t valueSize;
        bool accepted;
    };
    // Both limits are inclusive: a key of 255 characters and a value of exactly kMaxValueBytes
    // pass, and one more of either is refused. Among the refused keys are the empty one, one with
    // a space, one with SQL text and one with a non-ASCII letter.
    const std::vector<Case> cases = {
        {"a", 0, true},
        {std::string(255, 'k'), 10, true},
        {"Under_score-dash09", CloudLimits::kMaxValueBytes, true},
        {"", 1, false},
        {std::string(256, 'k'), 1, false},
        {"has space", 1, false},
        {"x'; DROP TABLE cloud_values; --", 1, false},
        {"caf\xc3\xa9", 1, false},
        {"big", CloudLimits::kMaxValueBytes + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("key of " + std::to_string(c.key.size()) + " chars: " + c.key.substr(0, 20));
        auto save = services().ForceSaveAsync({{c.key, std::string(c.valueSize, 'v')}});
        if (c.accepted) {
            Await(world, save);
            auto values = Await(world, services().LoadAsync({c.key}));
            EXPECT_EQ(values[c.key].size(), c.valueSize);
        } else {
            EXPECT_EQ(FailureOf(world, save).error, OnlineError::InvalidRequest);
            // The key "big" is valid and only its value is too large, so a load of it would not be
            // refused. The other rejected cases have a bad key, which load must turn down just as
            // save does.
            if (c.valueSize <= CloudLimits::kMaxValueBytes) {
                EXPECT_EQ(FailureOf(world, services().LoadAsync({c.key})).error, OnlineError::InvalidRequest);
            }
        }
    }
    // A refused save writes none of its entries.
    EXPECT_EQ(FailureOf(world, services().ForceSaveAsync({{"fine", "1"}, {"not fine", "2"}})).error,
              OnlineError::InvalidRequest);
    EXPECT_TRUE(Await(world, services().LoadAsync({"fine"})).empty());
}

TEST_F(CloudStoreTest, QuotesAndSqlTextAreStoredUnchanged) {
    SignIn();
    // The zero byte is appended on its own because a std::string built from a literal stops at the
    // first zero. With it inside the literal, the check mark after it would be lost and the test
    // would prove less.
    const std::string nasty =
        std::string("Robert'); DROP TABLE cloud_values; --\" \\ % _ ? \n") + '\0' + "\xe2\x9c\x93";
    Await(world, services().ForceSaveAsync({{"NickName", nasty}, {"MaxWave", "7"}}));
    auto values = Await(world, services().LoadAsync({"NickName", "MaxWave"}));
    EXPECT_EQ(values["NickName"], nasty);
    EXPECT_EQ(values["MaxWave"], "7");
    // The list still answers with both keys, so the SQL text in the value was not run as a
    // statement.
    EXPECT_THAT(Await(world, services().ListAllKeysAsync()), ElementsAre("MaxWave", "NickName"));
}

TEST_F(CloudStoreTest, FailedRequestDoesNotStallLaterOnes) {
    SignIn();
    // Unlike FailNext, this is tied to a key and stays in force until ClearFailures.
    backend->FailKey("MaxWave");
    auto failed = services().ForceSaveAsync({{"MaxWave", "3"}});
    // Issued while the first save is still pending, so it waits behind a request that is going to
    // fail.
    auto next = services().ForceSaveAsync({{"NickName", "Ann"}});
    EXPECT_EQ(FailureOf(world, failed).error, OnlineError::Unavailable);
    Await(world, next);
    // Has to come before the load, which names MaxWave as well and would otherwise fail too.
    backend->ClearFailures();
    // MaxWave is missing from the result: the failed save left nothing behind.
    EXPECT_THAT(Await(world, services().LoadAsync({"MaxWave", "NickName"})),
                ElementsAre(Pair("NickName", "Ann")));
}

}  // namespace
