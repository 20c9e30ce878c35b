/*
 * Checks which contact callbacks arrive, on which objects, how often and in what order. ContactLog
 * components record what they are told as text, so a test can compare whole sequences after
 * stepping. The scenes cover crossing a trigger, contacts cut off by disabling or hiding, resting
 * boxes, callbacks that change the scene while contacts are being reported, and overlapping
 * colliders without bodies.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

using namespace platform;
using physics_test::ContactLog;
using physics_test::PhysicsFixture;
using ::testing::ElementsAre;

namespace {

class ContactTest : public PhysicsFixture {};

// Entries name the object that holds the collider, so the area logs Feet and not Player, while the
// body's object and the collider's object get the same list.
TEST_F(ContactTest, TriggerEnterStayAndExitReachBothSides) {
    GameObject* area = Box("Area", {0, 0, 0}, {2, 2, 2}, true);
    auto* areaLog = area->AddComponent<ContactLog>();
    // The player's collider sits on a child; the callbacks also reach the body's object.
    GameObject* player = world.CreateGameObject("Player");
    player->transform().SetPosition({-3, 0, 0});
    auto* body = player->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    auto* playerLog = player->AddComponent<ContactLog>();
    GameObject* feet = world.CreateGameObject("Feet", &player->transform());
    feet->AddComponent<SphereCollider>(0.5f);
    auto* feetLog = feet->AddComponent<ContactLog>();

    body->SetVelocity({5, 0, 0});  // crosses the area's 2 + 1 units in 0.6 s
    // The two touch while the sphere's centre is between x = -1.5 and 1.5, that is from 0.3 s to
    // 0.9 s, so 1.5 s includes the exit. At 0.02 s a step this is about 30 steps, hence the stay
    // bounds of 25 to 32.
    StepSeconds(1.5);
    ASSERT_FALSE(areaLog->entries.empty());
    EXPECT_EQ(areaLog->entries.front(), "TriggerEnter:Feet");
    EXPECT_EQ(areaLog->entries.back(), "TriggerExit:Feet");
    EXPECT_EQ(areaLog->Count("TriggerEnter:Feet"), 1);
    EXPECT_EQ(areaLog->Count("TriggerExit:Feet"), 1);
    const int stays = areaLog->Count("TriggerStay:Feet");
    EXPECT_GE(stays, 25);
    EXPECT_LE(stays, 32);
    EXPECT_EQ(playerLog->entries.size(), areaLog->entries.size());
    EXPECT_EQ(playerLog->entries.front(), "TriggerEnter:Area");
    EXPECT_EQ(feetLog->entries, playerLog->entries);
}

// A contact ended by switching off leaves an enter without its exit, so code that pairs the two to
// keep a count must handle this case itself.
TEST_F(ContactTest, TriggerSwitchedOffAndOnWhileOverlappingEntersAgainWithoutExit) {
    GameObject* area = Box("Area", {0, 0, 0}, {2, 2, 2}, true);
    auto* areaLog = area->AddComponent<ContactLog>();
    GameObject* player = Ball("Player", {0, 0, 0}, 0.5f, false);
    auto* playerLog = player->AddComponent<ContactLog>();
    Step(2);
    EXPECT_THAT(playerLog->entries, ElementsAre("TriggerEnter:Area", "TriggerStay:Area"));

    area->GetComponent<Collider>()->SetEnabled(false);
    Step(2);
    EXPECT_EQ(playerLog->entries.size(), 2u) << "no exit for a collider switched off";
    area->GetComponent<Collider>()->SetEnabled(true);
    Step();
    EXPECT_THAT(playerLog->entries, ElementsAre("TriggerEnter:Area", "TriggerStay:Area", "TriggerEnter:Area"));

    // Deactivated or destroyed: the contact ends silently as well.
    player->SetActive(false);
    Step();
    player->SetActive(true);
    Step();
    EXPECT_EQ(areaLog->Count("TriggerExit:Player"), 0);
    // Three enters: the first overlap, the collider enabled again, and the player activated again.
    EXPECT_EQ(areaLog->Count("TriggerEnter:Player"), 3);
    world.Destroy(player);
    Step(2);
    EXPECT_EQ(areaLog->Count("TriggerExit:Player"), 0);
}

TEST_F(ContactTest, CollisionStayOncePerPairPerStep) {
    GameObject* turret = Box("Turret", {0, 0, 0}, {4, 1, 2});
    auto* turretLog = turret->AddComponent<ContactLog>();
    // Two boxes resting on it, each touching with several contact points.
    for (const char* name : {"EnemyA", "EnemyB"}) {
        // Index 5 is the last letter of the name. A and B stand a unit apart from edge to edge, so
        // they touch the turret and not each other, and their bottoms start at 1 - 0.5 = 0.5, the
        // turret's top.
        GameObject* enemy = Box(name, {name[5] == 'A' ? -1.0f : 1.0f, 1.0f, 0}, {1, 1, 1});
        enemy->AddComponent<Rigidbody>();
    }
    StepSeconds(0.5);
    // Drops the enters and the settling phase, so that the ten steps below give 2 * 10 entries.
    // The collisions list is kept.
    turretLog->entries.clear();
    Step(10);
    EXPECT_EQ(turretLog->Count("CollisionStay:EnemyA"), 10);
    EXPECT_EQ(turretLog->Count("CollisionStay:EnemyB"), 10);
    EXPECT_EQ(turretLog->entries.size(), 20u);
    ASSERT_FALSE(turretLog->collisions.empty());
    const Collision& last = turretLog->collisions.back();
    EXPECT_GE(last.contactCount(), 1);
    EXPECT_NEAR(last.contacts[0].normal.y, -1.0f, 1e-3f) << "from the enemy down toward the turret";
    EXPECT_EQ(last.rigidbody.Get(), last.gameObject()->GetComponent<Rigidbody>());
}

// Picks up what it touches by hiding it, the way items are collected.
class Collector : public Component {
public:
    void OnTriggerEnter(Collider& other) override {
        other.gameObject().SetActive(false);
        ++collected;
    }
    int collected = 0;
};

TEST_F(ContactTest, CallbacksMayHideWhatTheyTouchAndSwitchColliderKinds) {
    GameObject* player = Ball("Player", {0, 0.5f, 0}, 0.5f);
    auto* collector = player->AddComponent<Collector>();
    auto* playerLog = player->AddComponent<ContactLog>();
    Ground();
    GameObject* stone = Box("Stone", {0.3f, 0.5f, 0}, {0.4f, 0.4f, 0.4f}, true);
    auto* stoneLog = stone->AddComponent<ContactLog>();
    Box("Wood", {-0.3f, 0.5f, 0}, {0.4f, 0.4f, 0.4f}, true);
    Step(3);
    EXPECT_EQ(collector->collected, 2);
    EXPECT_FALSE(stone->activeSelf());
    EXPECT_TRUE(stoneLog->entries.empty()) << "hidden before its own side was told";
    EXPECT_EQ(playerLog->Count("TriggerExit:Stone"), 0);

    // The floor the ball rests on becomes a trigger: the collision ends and a trigger contact begins.
    playerLog->entries.clear();
    // With the collector still on, the ground would be hidden like the stone once it becomes a
    // trigger.
    collector->SetEnabled(false);
    world.Find("Ground")->GetComponent<Collider>()->SetIsTrigger(true);
    Step(2);
    EXPECT_EQ(playerLog->Count("CollisionExit:Ground"), 1);
    EXPECT_EQ(playerLog->Count("TriggerEnter:Ground"), 1);
}

TEST_F(ContactTest, StaticCollidersDoNotMeetEachOther) {
    // Colliders without bodies (the level, code-moved agents) report nothing between themselves.
    GameObject* a = Box("A", {0, 0, 0}, {1, 1, 1}, true);
    auto* aLog = a->AddComponent<ContactLog>();
    // Offset by 0.2, the unit boxes overlap by 0.8 on x, and one is a trigger; it is the lack of a
    // Rigidbody that keeps the pair silent.
    Box("B", {0.2f, 0, 0}, {1, 1, 1});
    Step(3);
    EXPECT_TRUE(aLog->entries.empty());
}

}  // namespace
