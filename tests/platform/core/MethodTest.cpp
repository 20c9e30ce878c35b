/*
 * Checks calling component methods by name, at once through CallMethod and later through Invoke
 * and InvokeRepeating. A component registers its methods in Awake, and each call is matched by
 * name and argument types before it runs. A refused call logs an error and leaves the component
 * untouched. Delayed calls depend on world time at 1/64 s per frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::HasLogContaining;
using ::testing::ElementsAre;

namespace {

class MethodTest : public test_support::WorldFixture {};

struct Receiver : Component {
    std::vector<std::string> calls;
    void Awake() override {
        RegisterMethod("Ping", &Receiver::Ping);
        RegisterMethod("Hit", &Receiver::Hit);
        RegisterMethod("Tune", &Receiver::Tune);
    }
    // The frame number is recorded so that a test can tell in which frame a delayed call ran, not
    // only that it did.
    void Ping() { calls.push_back("Ping@" + std::to_string(world().GetTime().frameCount)); }
    void Hit(int damage, std::string user) { calls.push_back("Hit " + std::to_string(damage) + " " + user); }
    void Tune(float value, bool on) { calls.push_back("Tune " + std::to_string(value) + (on ? " on" : " off")); }
};

TEST_F(MethodTest, CallsByNameCheckNamesAndArgumentTypes) {
    auto* r = world.CreateGameObject("r")->AddComponent<Receiver>();
    EXPECT_TRUE(r->CallMethod("Hit", {10, std::string("u1")}));
    EXPECT_TRUE(r->CallMethod("Tune", {0.5f, true}));

    // Types and argument count must match exactly. Not even an int is widened to a float, as the
    // last entry shows.
    struct Case {
        const char* method;
        ValueList args;
        const char* logged;
    };
    const Case refused[] = {
        {"Missing", {}, "Method 'Missing' not found"},
        {"Hit", {std::string("10"), std::string("u1")}, "expects (int, string) but got (string, string)"},
        {"Hit", {10}, "expects (int, string) but got (int)"},
        {"Tune", {1, true}, "expects (float, bool) but got (int, bool)"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(r->CallMethod(c.method, c.args)) << c.method;
        EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, c.logged));
    }
    // Only the two valid calls left a trace. std::to_string writes six decimals, hence 0.500000.
    EXPECT_THAT(r->calls, ElementsAre("Hit 10 u1", "Tune 0.500000 on"));
}

TEST_F(MethodTest, DelayedCallsRunWhenDueAndAreCancelledWithTheirComponent) {
    GameObject* go = world.CreateGameObject("r");
    auto* r = go->AddComponent<Receiver>();
    r->Invoke("Ping", 0.25f);
    EXPECT_TRUE(r->IsInvoking("Ping"));
    // 0.25 s is 16 frames, so after 15 the call must still be waiting.
    Step(15);
    EXPECT_TRUE(r->calls.empty());
    Step();
    EXPECT_THAT(r->calls, ElementsAre("Ping@16"));
    EXPECT_FALSE(r->IsInvoking("Ping"));

    r->InvokeRepeating("Ping", 0.0f, 0.5f);
    Step(64);
    EXPECT_EQ(r->calls.size(), 4u);  // the one at 16, then at 0.25 s (frame 17), 0.75 s and 1.25 s
    r->CancelInvoke("Ping");

    // The call dies with its component, even though the object lives on.
    struct Counter : Component {
        int* pings;
        explicit Counter(int* p) : pings(p) {}
        void Awake() override { RegisterMethod("Ping", &Counter::Ping); }
        void Ping() { ++*pings; }
    };
    int pings = 0;
    GameObject* other = world.CreateGameObject("other");
    auto* counter = other->AddComponent<Counter>(&pings);
    counter->Invoke("Ping", 0.1f);
    counter->InvokeRepeating("Ping", 0.2f, 0.1f);
    world.Destroy(counter);
    // 40 frames are 0.625 s, well past the first due times of 0.1 s and 0.2 s. With no error
    // logged either, the calls were dropped and not tried in vain.
    Step(40);
    EXPECT_EQ(pings, 0);
    EXPECT_THAT(log(), test_support::HasNoEntriesOf(LogLevel::Error));
}

TEST_F(MethodTest, DelayedCallOfUnknownMethodLogsAnError) {
    auto* r = world.CreateGameObject("r")->AddComponent<Receiver>();
    // A delay of 0 is due in the next frame, so a single step is enough to see the unknown name
    // reported.
    r->Invoke("Nope", 0.0f);
    Step();
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "Method 'Nope' not found"));
    EXPECT_TRUE(r->calls.empty());
}

}  // namespace
