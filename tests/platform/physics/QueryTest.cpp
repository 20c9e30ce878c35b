/*
 * Asks the physics world geometric questions, with rays, lines, swept spheres and overlap shapes,
 * and checks what is found, where and how far away. The fixture lines up three unit boxes along
 * +z, so a ray from the origin meets them in a known order. Tests then vary the layer mask, the
 * trigger choice, the length or the scene. The queries run without stepping the World, so they
 * must see colliders as they stand now.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PhysicsFixture.h"
#include "support/LogMatchers.h"

using namespace platform;
using physics_test::PhysicsFixture;
using test_support::HasLogContaining;

namespace {

// Near faces lie half a unit before the centres: trigger at 2.5, wall at 4.5, far at 9.5. The
// expected ray distances come from these.
class QueryTest : public PhysicsFixture {
protected:
    void SetUp() override {
        world.GetLayers().SetName(8, "Wall");
        world.GetLayers().SetName(9, "Far");
        world.GetLayers().SetName(10, "IgnoreMe");
        // Creation order matters as well: OverlapBox returns colliders in the order in which they
        // were registered, so these come before what a test adds.
        trigger = Box("Trigger", {0, 0, 3}, {1, 1, 1}, true, 10);
        wall = Box("Wall", {0, 0, 5}, {1, 1, 1}, false, 8);
        far = Box("Far", {0, 0, 10}, {1, 1, 1}, false, 9);
    }
    GameObject* trigger = nullptr;
    GameObject* wall = nullptr;
    GameObject* far = nullptr;
};

TEST_F(QueryTest, NearestRaycastHitFollowsMaskAndTriggerChoice) {
    const uint32_t ignoreMe = world.GetLayers().GetMask({"IgnoreMe"});
    // One row of the table; a null expected name means that the ray must find nothing.
    struct Case {
        const char* what;
        uint32_t mask;
        QueryTriggerInteraction triggers;
        bool globalTriggers;
        const char* expected;
        float distance;
    };
    const Case cases[] = {
        {"everything, triggers by default", kAllLayers, QueryTriggerInteraction::UseGlobal, true, "Trigger", 2.5f},
        {"triggers ignored", kAllLayers, QueryTriggerInteraction::Ignore, true, "Wall", 4.5f},
        {"triggers off globally", kAllLayers, QueryTriggerInteraction::UseGlobal, false, "Wall", 4.5f},
        {"triggers asked for despite the global switch", kAllLayers, QueryTriggerInteraction::Collide, false,
         "Trigger", 2.5f},
        {"IgnoreMe bit inverted", ~ignoreMe, QueryTriggerInteraction::UseGlobal, true, "Wall", 4.5f},
        {"only the far layer", 1u << 9, QueryTriggerInteraction::UseGlobal, true, "Far", 9.5f},
        {"no layer", 0u, QueryTriggerInteraction::UseGlobal, true, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counts for rows with UseGlobal; Ignore and Collide override it. It is set in each pass
        // because the value would otherwise stay from the row before.
        physics().queriesHitTriggers = c.globalTriggers;
        RaycastHit hit;
        const bool found = physics().Raycast({0, 0, 0}, {0, 0, 1}, &hit, kInfinity, c.mask, c.triggers);
        ASSERT_EQ(found, c.expected != nullptr);
        if (!found) continue;
        EXPECT_EQ(hit.gameObject()->GetName(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    }
}

TEST_F(QueryTest, RayLengthAllHitsLinecastAndCodeMoves) {
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 1}, nullptr, 2.0f)) << "the trigger's face is at 2.5";

    std::vector<RaycastHit> all = physics().RaycastAll({0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].gameObject(), trigger);
    EXPECT_EQ(all[1].gameObject(), wall);
    EXPECT_EQ(all[2].gameObject(), far);

    RaycastHit hit;
    // The line runs backwards from z = 12, so it meets the back face of Far, at 10.5, with a
    // normal along +z.
    EXPECT_TRUE(physics().Linecast({0, 0, 12}, {0, 0, 0}, &hit, kAllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.gameObject(), far);
    EXPECT_NEAR(hit.normal.z, 1.0f, 1e-3f);

    // A collider moved by code is found where it now stands, before any physics step.
    wall->transform().SetPosition({0, 0, 1.5f});
    // The wall's near face is now at 1.5 - 0.5 = 1, ahead of the trigger at 2.5. A query on
    // outdated positions would answer with the trigger.
    EXPECT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.gameObject(), wall);
    EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
}

TEST_F(QueryTest, DownwardRayWithoutLimitAndSphereCast) {
    GameObject* ground = Ground();
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({10, 5000, 10}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.gameObject(), ground);
    EXPECT_NEAR(hit.distance, 5000.0f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);

    // A pillar beside the line: the ray passes, a sphere of radius 0.5 runs into it.
    GameObject* pillar = Box("Pillar", {-4.6f, 2, 0.8f}, {0.2f, 4, 0.2f});
    // The pillar starts at x = -4.7, which is 0.3 beside the ray. The sphere touches its edge when
    // the centre is 0.4 short of z = 0.7, since 0.3 and 0.4 give the radius 0.5; that is z = 0.3,
    // after 5.3 units.
    EXPECT_FALSE(physics().Raycast({-5, 2, -5}, {0, 0, 1}, &hit, 20.0f));
    ASSERT_TRUE(physics().SphereCast({-5, 2, -5}, 0.5f, {0, 0, 1}, &hit, 20.0f));
    EXPECT_EQ(hit.gameObject(), pillar);
    EXPECT_LT(hit.distance, 6.0f);

    // Straight down onto the floor: the sphere stops with its bottom on the top face.
    ASSERT_TRUE(physics().SphereCast({3, 5, 3}, 0.5f, {0, -1, 0}, &hit, 10.0f));
    EXPECT_EQ(hit.gameObject(), ground);
    // The distance is how far the centre travels, 5 - 0.5 = 4.5, and not the gap between start and
    // hit point. The limit of 4 below therefore falls short.
    EXPECT_NEAR(hit.distance, 4.5f, 0.02f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 0.0f, 0.02f);
    EXPECT_FALSE(physics().SphereCast({3, 5, 3}, 0.5f, {0, -1, 0}, &hit, 4.0f));
}

TEST_F(QueryTest, RayNamesThePartOfABodyItHit) {
    GameObject* root = world.CreateGameObject("Robot");
    root->transform().SetPosition({0, 10, 0});
    root->AddComponent<Rigidbody>()->SetUseGravity(false);
    root->AddComponent<BoxCollider>(glm::vec3(1.0f));
    GameObject* arm = world.CreateGameObject("Arm", &root->transform());
    arm->transform().SetLocalPosition({3, 0, 0});
    auto* armCollider = arm->AddComponent<SphereCollider>(0.5f);

    RaycastHit hit;
    // The arm's centre is at world (3, 10, 0) and its top at 10.5. The hit's collider names the
    // part, while its rigidbody is the one on the parent, since the arm has none of its own.
    ASSERT_TRUE(physics().Raycast({3, 20, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.collider.Get(), armCollider);
    EXPECT_EQ(hit.rigidbody(), root->GetComponent<Rigidbody>());
    EXPECT_NEAR(hit.point.y, 10.5f, 1e-3f);
}

TEST_F(QueryTest, BadArgumentsWarnAndFindNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RaycastHit hit;
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 0}, &hit));
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {nan, 0, 1}, &hit));
    EXPECT_FALSE(physics().Raycast({kInfinity, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 1}, &hit, nan));
    EXPECT_FALSE(physics().SphereCast({0, 0, 0}, -1.0f, {0, 0, 1}, &hit));
    EXPECT_TRUE(physics().OverlapSphere({0, 0, 5}, -0.5f).empty());
    EXPECT_TRUE(physics().OverlapBox({0, 0, 5}, {-1, 1, 1}).empty());
    // One warning for each of the seven calls above. The two overlap calls are centred in the
    // wall, so a valid size would have found it.
    EXPECT_EQ(log().Count(LogLevel::Warning), 7u);
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Warning, "non-zero direction"));

    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 1}, &hit, -3.0f)) << "a negative length reaches nothing";
    EXPECT_FALSE(physics().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, &hit, 0.0f));
    EXPECT_TRUE(physics().RaycastAll({0, 0, 0}, {0, 0, 1}, 0.0f).empty());
    // Lengths of zero or below are ordinary misses, so the count has not grown.
    EXPECT_EQ(log().Count(LogLevel::Warning), 7u);
}

TEST_F(QueryTest, OverlapTestsAndGroundCheck) {
    world.GetLayers().SetName(11, "Ground");
    const uint32_t groundMask = world.GetLayers().GetMask({"Ground"});
    Ground(11);
    struct Case {
        float height;
        uint32_t mask;
        bool grounded;
    };
    const Case cases[] = {
        {0.1f, groundMask, true},   // feet just above the floor: the 0.2 sphere reaches it
        {0.19f, groundMask, true},
        {0.3f, groundMask, false},  // in the air
        {0.1f, 1u << 8, false},     // the floor is not on the asked layer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        // The sphere reaches down to height - 0.2: -0.1 and -0.01 cut into the floor, whose top is
        // at 0, while 0.1 stays above it.
        EXPECT_EQ(physics().CheckSphere({1, c.height, 1}, 0.2f, c.mask), c.grounded);
    }

    // An axis-aligned box over all layers, triggers included, in registration order.
    std::vector<Collider*> found = physics().OverlapBox({0, 0, 4}, {0.5f, 0.5f, 1.6f});
    // The centre at z = 4 lies between trigger and wall; Far begins at 9.5, out of reach. The
    // floor comes last because it was created after the fixture's boxes.
    ASSERT_EQ(found.size(), 3u) << "trigger, wall and floor";
    EXPECT_EQ(found[0]->gameObject().GetName(), "Trigger");
    EXPECT_EQ(found[1]->gameObject().GetName(), "Wall");
    EXPECT_EQ(found[2]->gameObject().GetName(), "Ground");
    // glm takes w first, so this is the identity rotation, written out to reach the arguments
    // after it.
    found = physics().OverlapBox({0, 0, 4}, {0.5f, 0.5f, 1.6f}, glm::quat(1, 0, 0, 0), kAllLayers,
                                 QueryTriggerInteraction::Ignore);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->gameObject().GetName(), "Wall");
    // Lifted clear of the floor.
    found = physics().OverlapBox({0, 0.6f, 4}, {0.5f, 0.5f, 1.6f});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1]->gameObject().GetName(), "Wall");
}

TEST_F(QueryTest, BoundsAndSwitchingToTrigger) {
    GameObject* turned = Box("Turned", {10, 2, 0}, {2, 1, 1});
    turned->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    turned->transform().SetLocalScale({1, 2, 1});
    // Scaling makes the 2 x 1 x 1 box 2 x 2 x 1, and the quarter turn about y swaps x and z,
    // giving 1 x 2 x 2; the extents are half of that.
    const Bounds b = turned->GetComponent<Collider>()->GetBounds();
    EXPECT_NEAR(b.center.x, 10.0f, 1e-4f);
    EXPECT_NEAR(b.extents.x, 0.5f, 1e-4f);
    EXPECT_NEAR(b.extents.y, 1.0f, 1e-4f);
    EXPECT_NEAR(b.extents.z, 1.0f, 1e-4f);

    // A ghost turned into a trigger no longer stops rays that skip triggers.
    wall->GetComponent<Collider>()->SetIsTrigger(true);
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({0, 0, 0}, {0, 0, 1}, &hit, kInfinity, kAllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.gameObject(), far);
}

}  // namespace
