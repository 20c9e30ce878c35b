/*
 * Drives rigid bodies through a jump, impulses, teleports, frozen axes, parenting and kinematic
 * moves, and compares the outcome with values worked out by hand. A test builds its scene with the
 * fixture's helpers, changes a body, steps the World and then reads the transform, the velocity or
 * the ContactLog. Expected distances rest on the fixture's step of 0.02 s, so 50 steps make one
 * second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

using namespace platform;
using physics_test::ContactLog;
using physics_test::PhysicsFixture;

namespace {

class BodyTest : public PhysicsFixture {};

// The ball starts out touching the platform, whose top is at -0.5 + 1/2 = 0, so the first enter is
// logged while it settles and not at the landing.
TEST_F(BodyTest, JumpRisesAboutFiveUnitsAndLandsBackOnAStaticBox) {
    Box("Platform", {0, -0.5f, 0}, {4, 1, 4});
    GameObject* player = Ball("Player", {0, 0.5f, 0}, 0.5f);
    auto* log = player->AddComponent<ContactLog>();
    auto* body = player->GetComponent<Rigidbody>();
    StepSeconds(0.5);
    EXPECT_NEAR(player->transform().GetPosition().y, 0.5f, 0.02f) << "resting on the platform";

    // The speed for a rise h is sqrt(2gh): 5 * 2 * 9.81 = 98.1, whose root is 9.9045. The flight
    // takes about 2 * 9.9045 / 9.81 = 2.02 s, and the 150 steps below cover 3 s, which leaves time
    // to settle after the landing.
    const float takeOff = std::sqrt(5.0f * -2.0f * -9.81f);
    EXPECT_NEAR(takeOff, 9.9045f, 1e-4f);
    body->SetVelocity({0, takeOff, 0});
    float apex = 0.0f;
    for (int i = 0; i < 150; ++i) {
        Step();
        apex = std::max(apex, player->transform().GetPosition().y);
    }
    EXPECT_NEAR(apex - 0.5f, 5.0f, 0.15f) << "v^2 / 2g";
    EXPECT_NEAR(player->transform().GetPosition().y, 0.5f, 0.02f) << "back on the platform";
    EXPECT_NEAR(body->GetVelocity().y, 0.0f, 0.05f);
    EXPECT_EQ(log->Count("CollisionEnter:Platform"), 2) << "the first touch and the landing";
    EXPECT_EQ(log->Count("CollisionExit:Platform"), 1);
    ASSERT_FALSE(log->collisions.empty());
    EXPECT_NEAR(log->collisions.back().contacts.at(0).normal.y, 1.0f, 1e-3f) << "from the platform toward the ball";
}

TEST_F(BodyTest, GravityOffImpulseAndTeleport) {
    GameObject* ball = Ball("Remote", {0, 10, 0}, 0.5f, false);
    auto* body = ball->GetComponent<Rigidbody>();
    StepSeconds(1.0);
    EXPECT_FLOAT_EQ(ball->transform().GetPosition().y, 10.0f) << "no gravity on this copy";

    body->SetMass(2.0f);
    // An impulse changes the velocity at once by impulse / mass, 4 / 2 = 2, with no step needed;
    // 50 steps then carry the ball 2 units.
    body->AddForce({4, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(body->GetVelocity().x, 2.0f, 1e-4f);
    Step(50);
    EXPECT_NEAR(ball->transform().GetPosition().x, 2.0f, 1e-3f);

    // Put somewhere by code: the simulation carries on from there, velocity kept.
    ball->transform().SetPosition({-10, 3, 0});
    Step();
    EXPECT_NEAR(ball->transform().GetPosition().x, -10.0f + 2.0f * 0.02f, 1e-4f);
    EXPECT_NEAR(ball->transform().GetPosition().y, 3.0f, 1e-5f);

    body->SetUseGravity(true);
    Step(10);
    EXPECT_LT(body->GetVelocity().y, -1.5f);
}

TEST_F(BodyTest, RotationConstraintsHold) {
    Ground();
    GameObject* robot = world.CreateGameObject("Robot");
    robot->transform().SetPosition({0, 1, 0});
    robot->AddComponent<BoxCollider>(glm::vec3(1, 2, 1));
    auto* body = robot->AddComponent<Rigidbody>();
    body->SetConstraints(kFreezeRotationX | kFreezeRotationZ);
    // Frozen axes lose their share of the velocity on assignment: {3, 2, 3} reads back 0 on x and
    // keeps 2 on y.
    body->SetAngularVelocity({3, 2, 3});
    EXPECT_FLOAT_EQ(body->GetAngularVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(body->GetAngularVelocity().y, 2.0f);
    // Torques and an off-centre knock from a falling ball try to tip it over.
    body->AddTorque({50, 0, 50});
    Ball("Knock", {0.45f, 3.0f, 0.45f}, 0.3f)->GetComponent<Rigidbody>()->SetVelocity({0, -8, 0});
    StepSeconds(1.0);
    const glm::vec3 up = robot->transform().Up();
    EXPECT_NEAR(up.y, 1.0f, 1e-3f) << "still upright";
    EXPECT_NEAR(robot->transform().GetPosition().y, 1.0f, 0.03f);

    // Every frame the robot clears and sets its constraints again; nothing is lost by that.
    for (int i = 0; i < 20; ++i) {
        body->SetConstraints(kConstraintsNone);
        body->SetConstraints(kFreezeRotationX | kFreezeRotationZ);
        // At 1 unit/s, 20 steps could cover 0.4 units; the bound of 0.15 below leaves room for
        // friction.
        body->SetVelocity({1, 0, 0});
        Step();
    }
    EXPECT_NEAR(robot->transform().Up().y, 1.0f, 1e-3f);
    EXPECT_GT(robot->transform().GetPosition().x, 0.15f) << "it slides along";
}

TEST_F(BodyTest, ColliderPutUnderABodyMovesWithItAndNeverHitsIt) {
    Ground();
    GameObject* player = Ball("Player", {0, 0.5f, 0}, 0.5f);
    GameObject* gun = Box("Gun", {5, 0.5f, 0}, {0.3f, 0.3f, 1.0f});
    StepSeconds(0.2);
    // Taken into the hand, overlapping the body: it becomes part of it instead of pushing it away.
    gun->transform().SetParent(&player->transform(), false);
    gun->transform().SetLocalPosition({0.45f, 0, 0});
    StepSeconds(0.5);
    EXPECT_NEAR(player->transform().GetPosition().x, 0.0f, 0.02f);
    EXPECT_EQ(gun->GetComponent<Collider>()->AttachedRigidbody(), player->GetComponent<Rigidbody>());
    RaycastHit hit;
    // At x = 0.55 the ray passes the ball, which ends at 0.5, and meets the gun, which spans 0.3
    // to 0.6. A hit therefore shows that the child collider followed its new parent.
    ASSERT_TRUE(physics().Raycast({0.55f, 5, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.gameObject(), gun);

    // Dropped again, it is a static collider of its own.
    gun->transform().SetParent(nullptr);
    Step();
    EXPECT_EQ(gun->GetComponent<Collider>()->AttachedRigidbody(), nullptr);
}

TEST_F(BodyTest, KinematicMovePositionAppliesAtTheStep) {
    GameObject* lift = Box("Lift", {0, 0, 0}, {2, 0.2f, 2});
    auto* body = lift->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(lift->transform().GetPosition().y, 0.0f) << "no gravity for a kinematic body";
    body->MovePosition({0, 1, 0});
    // MovePosition stores a target; the transform keeps its old value until the next step carries
    // it out.
    EXPECT_FLOAT_EQ(lift->transform().GetPosition().y, 0.0f);
    Step();
    EXPECT_FLOAT_EQ(lift->transform().GetPosition().y, 1.0f);
}

}  // namespace
