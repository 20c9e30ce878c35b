/*
 * Checks that a tracker built by one scene outlives a scene load, and that a second tracker built
 * by the next scene gives way to it.
 */
#include <gtest/gtest.h>

#include "identity/store/IAPsTracker.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class IAPsTrackerTest : public test_support::WorldFixture {};

TEST_F(IAPsTrackerTest, OnePerDeviceSurvivingSceneLoads) {
    // Both scenes build the same object, so the second load brings a rival tracker.
    world.Scenes().Register("First",
                            [](World& w) { w.CreateGameObject("tracker")->AddComponent<IAPsTracker>(); });
    world.Scenes().Register("Second",
                            [](World& w) { w.CreateGameObject("tracker")->AddComponent<IAPsTracker>(); });
    world.LoadScene("First");
    Step();
    IAPsTracker* first = IAPsTracker::instance.Get().Get();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->subscriptionGold);
    EXPECT_EQ(first->boost1amount, 0);
    // Differs from the default 0, which tells the kept tracker from a fresh one.
    first->boost1amount = 5;

    world.LoadScene("Second");
    Step(2);
    EXPECT_EQ(IAPsTracker::instance.Get().Get(), first) << "the first tracker stays, with its values";
    EXPECT_EQ(first->boost1amount, 5);
    EXPECT_EQ(world.FindObjectsOfType<IAPsTracker>().size(), 1u)
        << "the copy in the new scene removed itself";
}

}  // namespace
