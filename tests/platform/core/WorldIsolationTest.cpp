/*
 * Puts several worlds in one process and checks that state declared static in game code is still
 * separate for each. World::Scope selects the current world, and PerWorld and StaticEvent resolve
 * to that world's own value or subscribers. Any access to them must therefore happen inside the
 * right scope. The second test covers changes to an event's subscribers while it is being raised.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Events.h"
#include "platform/core/PerWorld.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using ::testing::ElementsAre;

namespace {

// What game code declares as process-wide.
struct Director : Component {
    static PerWorld<Ref<Director>> instance;
    static StaticEvent<int> onUse;
    void Awake() override {
        // The first director in a world claims the slot, and a later one finds it taken and
        // destroys its own object.
        if (instance.Get()) {
            world().Destroy(&gameObject());
            return;
        }
        instance.Get() = this;
    }
};
PerWorld<Ref<Director>> Director::instance;
StaticEvent<int> Director::onUse;

TEST(WorldIsolationTest, TwoWorldsShareNoSingletonEventRandomOrLogSwitch) {
    World a(test_support::QuietConfig("a"));
    World b(test_support::QuietConfig("b"));
    std::vector<std::string> heard;

    {
        World::Scope s(a);
        a.CreateGameObject("director")->AddComponent<Director>();
        Director::onUse.Add([&](int id) { heard.push_back(std::string("a").append(std::to_string(id))); });
        a.GetLog().SetOutputEnabled(true);
    }
    {
        World::Scope s(b);
        EXPECT_FALSE(Director::instance.Get()) << "b has no director of its own yet";
        b.CreateGameObject("director")->AddComponent<Director>();
        EXPECT_TRUE(Director::instance.Get());
        EXPECT_FALSE(Director::onUse.HasSubscribers());
        // The only subscriber was added in world a, so this raise must reach nobody. The list
        // checked below would otherwise contain "a7".
        Director::onUse.Raise(7);
        EXPECT_FALSE(b.GetLog().OutputEnabled());
        EXPECT_TRUE(a.GetLog().OutputEnabled());
    }
    {
        World::Scope s(a);
        Director::onUse.Raise(3);
        // A second director in the same World destroys itself.
        a.CreateGameObject("director 2")->AddComponent<Director>();
    }
    a.Step(0.25f);
    EXPECT_THAT(heard, ElementsAre("a3"));
    EXPECT_EQ(a.FindObjectsOfType<Director>().size(), 1u);

    // Same seed, separate streams: drawing from one does not move the other.
    World c(test_support::QuietConfig("c"));
    const int first = c.GetRandom().Range(0, 1000000);
    // These draws come between the first draw of c and that of d, so a shared stream would give d
    // another number.
    for (int i = 0; i < 100; ++i) a.GetRandom().Range(0, 10);
    World d(test_support::QuietConfig("d"));
    EXPECT_EQ(d.GetRandom().Range(0, 1000000), first);
}

TEST(StaticEventTest, SubscribersMayLeaveAndJoinWhileRaised) {
    World w(test_support::QuietConfig());
    World::Scope s(w);
    static StaticEvent<int> event;
    std::vector<std::string> calls;
    int second = 0;
    // Captures second by reference, because its id is known only after the later Add.
    event.Add([&](int v) {
        calls.push_back("first " + std::to_string(v));
        event.Remove(second);  // removed during the raise: not called in it
        event.Add([&](int v2) { calls.push_back("late " + std::to_string(v2)); });
    });
    second = event.Add([&](int v) { calls.push_back("second " + std::to_string(v)); });
    event.Raise(1);
    // The subscriber added during the raise isn't called in it either.
    EXPECT_THAT(calls, ElementsAre("first 1"));
    calls.clear();
    event.Raise(2);
    // This raise adds another "late" subscriber, but only the one from the first raise is heard.
    EXPECT_THAT(calls, ElementsAre("first 2", "late 2"));

    int owner = 0;
    // The address serves only as a key for RemoveOwner, and the value behind it plays no part.
    event.Add([&](int) { calls.push_back("owned"); }, &owner);
    event.RemoveOwner(&owner);
    calls.clear();
    event.Raise(3);
    // Counts a single text because the "late" subscribers keep growing with each raise.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "owned"), 0);
}

}  // namespace
