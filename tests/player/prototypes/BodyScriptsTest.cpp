/*
 * Tests small player scripts one at a time: health, movement, jumping, looking, contact flags,
 * event forwarding and a networked cube. Most tests build just the bodies and colliders that their
 * script needs in a single world, feed input through the Input service and step. The cube test
 * instead connects two worlds in one room, because its subject is which device may move the
 * object.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PrototypeKit.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/MathUtil.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/Physics.h"
#include "player/prototypes/AnimationFinished.h"
#include "player/prototypes/AvatarController.h"
#include "player/prototypes/CheckObjID.h"
#include "player/prototypes/CollisionChecker.h"
#include "player/prototypes/CubeMovement.h"
#include "player/prototypes/PlayerHealth.h"
#include "player/prototypes/PlayerMovement.h"
#include "support/LogMatchers.h"
#include "support/RoomOfWorlds.h"
#include "support/WorldFixture.h"

using namespace platform;
using prototype_test::CountEntries;
using test_support::HasLogEntry;

namespace {

class BodyScriptsTest : public test_support::WorldFixture {
protected:
    Input& input() { return world.GetService<Input>(); }
    // The position is the centre of the box, so a slab 1 high at y = -0.5 has its top at 0. It
    // gets no Rigidbody and therefore stays put.
    GameObject* Floor(const std::string& name, glm::vec3 position, glm::vec3 size) {
        GameObject* floor = world.CreateGameObject(name);
        floor->transform().SetPosition(position);
        floor->AddComponent<BoxCollider>(size);
        return floor;
    }
};

TEST_F(BodyScriptsTest, HealthDiesAtZeroAndOnEveryHitBelowIt) {
    auto* health = world.CreateGameObject("Player")->AddComponent<PlayerHealth>();
    Step();
    struct Case {
        float damage;
        float left;
        // Counts the log entries so far, not those of this hit.
        long deaths;
    };
    // The cases share one health object and must run in order: 100 - 60 = 40, then 0, -15 and -16.
    // Health is not clamped, and a hit that leaves it at or below zero logs another death.
    for (const Case c : {Case{60, 40, 0}, Case{40, 0, 1}, Case{15, -15, 2}, Case{1, -16, 3}}) {
        health->TakeDamage(c.damage);
        EXPECT_FLOAT_EQ(health->CurrentHealth(), c.left);
        EXPECT_EQ(CountEntries(log(), "Player has died."), c.deaths) << "after " << c.damage;
    }
    // Death is only logged; the object stays in the world.
    EXPECT_TRUE(health->gameObject().IsAlive());
}

TEST_F(BodyScriptsTest, MovementKeepsItsSpeedOnDiagonals) {
    GameObject* body = world.CreateGameObject("Mover");
    body->AddComponent<Rigidbody>()->SetUseGravity(false);
    body->AddComponent<SphereCollider>(0.5f);
    body->AddComponent<PlayerMovement>();
    input().SetAxis("Horizontal", 1);
    input().SetAxis("Vertical", 1);
    StepSeconds(1);  // the axes settle
    const glm::vec3 start = body->transform().GetPosition();
    StepSeconds(1);
    const glm::vec3 moved = body->transform().GetPosition() - start;
    // The speed is 5 in any direction, so about 3.54 goes to each axis. Without scaling the
    // diagonal would cover 7.07.
    EXPECT_NEAR(Magnitude(moved), 5.0f, 0.15f);
    EXPECT_NEAR(moved.x, moved.z, 1e-3f);
    // Gravity is off and there is no floor, so any height change would have to come from the
    // script.
    EXPECT_FLOAT_EQ(moved.y, 0);
}

TEST_F(BodyScriptsTest, AvatarJumpsOnceUntilItLandsOnGround) {
    // The tag marks the slab as something the avatar can land on; without it the jump flag would
    // not be cleared.
    GameObject* ground = Floor("Ground", {0, -0.5f, 0}, {20, 1, 20});
    ground->SetTag("Ground");
    GameObject* avatar = world.CreateGameObject("Avatar");
    // Half the height of the unit cube, so the avatar starts resting on the ground.
    avatar->transform().SetPosition({0, 0.5f, 0});
    auto* body = avatar->AddComponent<Rigidbody>();
    body->SetFreezeRotation(true);
    avatar->AddComponent<BoxCollider>(glm::vec3(1));
    auto* controller = avatar->AddComponent<AvatarController>();
    Step(10);
    EXPECT_EQ(input().CursorLockState(), CursorLockMode::Locked);

    input().PressKey(KeyCode::Space);
    Step();
    input().ReleaseKey(KeyCode::Space);
    EXPECT_TRUE(controller->IsJumping());
    Step(8);
    const float rising = body->GetVelocity().y;
    // Makes sure the avatar is still on its way up, so that the second press really happens in the
    // air.
    ASSERT_GT(rising, 0.5f);
    input().PressKey(KeyCode::Space);  // in the air: refused
    Step();
    input().ReleaseKey(KeyCode::Space);
    // Gravity alone makes the upward speed fall; a second jump would have raised it.
    EXPECT_LT(body->GetVelocity().y, rising);

    StepSeconds(2);  // landed
    EXPECT_FALSE(controller->IsJumping());
    input().PressKey(KeyCode::Space);
    Step();
    input().ReleaseKey(KeyCode::Space);
    EXPECT_TRUE(controller->IsJumping());
    // The flag alone could be set without a push, so the speed shows that the second jump really
    // left the ground.
    EXPECT_GT(body->GetVelocity().y, 3.0f);
}

TEST_F(BodyScriptsTest, AvatarTurnsItsBodyAndTiltsItsCamera) {
    GameObject* avatar = world.CreateGameObject("Avatar");
    avatar->AddComponent<Rigidbody>()->SetUseGravity(false);
    GameObject* eye = world.CreateGameObject("Eye", &avatar->transform());
    auto* controller = avatar->AddComponent<AvatarController>();
    controller->cameraTransform = &eye->transform();
    input().SetAxis("Mouse X", 10);
    input().SetAxis("Mouse Y", 5);
    Step();
    // One frame turns twice the axis value: 10 gives 20 degrees for the body, and 5 gives 10 for
    // the camera. The tilt is negative, and Euler angles are reported from 0 to 360, so -10 reads
    // as 350.
    EXPECT_NEAR(avatar->transform().GetEulerAngles().y, 20, 1e-3f);
    EXPECT_NEAR(eye->transform().GetLocalEulerAngles().x, 350, 1e-3f);  // -10: looks up
}

TEST_F(BodyScriptsTest, CollisionFlagIsClearedByTheFirstContactThatEnds) {
    // The two slabs meet at x = 0. The box reaches from -0.75 to 0.75, so it lands on both and has
    // two contacts.
    GameObject* left = Floor("Left", {-1, -0.5f, 0}, {2, 1, 4});
    Floor("Right", {1, -0.5f, 0}, {2, 1, 4});
    GameObject* box = world.CreateGameObject("Box");
    box->transform().SetPosition({0, 0.6f, 0});
    // Keeps the box level once the left slab is gone, so its contact with the right one lasts.
    box->AddComponent<Rigidbody>()->SetFreezeRotation(true);
    box->AddComponent<BoxCollider>(glm::vec3(1.5f, 1, 1.5f));
    auto* checker = box->AddComponent<CollisionChecker>();
    EXPECT_FALSE(checker->IsColliding);
    StepSeconds(0.5);
    EXPECT_TRUE(checker->IsColliding);

    // Ends one of the two contacts. The checker keeps a flag and not a count, so this one exit
    // clears it.
    left->transform().SetPosition({-1, -20, 0});
    StepSeconds(0.05);
    EXPECT_FALSE(checker->IsColliding) << "still on the right-hand floor, yet cleared";
}

TEST_F(BodyScriptsTest, ObjectIdIsLoggedAndAnimationEventsReachTheAuthoredListeners) {
    GameObject* camera = world.CreateGameObject("Camera");
    camera->AddComponent<CheckObjID>();
    auto* finished = camera->AddComponent<AnimationFinished>();
    int heard = 0;
    finished->myEvent.AddListener([&] { ++heard; });
    Step();
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "Camera id: " + std::to_string(camera->GetInstanceID())));
    // Calls the method by name, as an animation event does; the result tells whether a method of
    // that name was found.
    EXPECT_TRUE(finished->CallMethod("OnAnimationFinished"));
    EXPECT_EQ(heard, 1);
}

// Two devices in one room: the owner's axes move its cube; the other copy ignores its own axes.
TEST(CubeMovementTest, OnlyTheOwnerMovesTheCubeAgainstTheAxes) {
    net::ServerRegistry registry;
    // The server is given the template's name here; how to build it is registered in each world
    // below.
    registry.templates = {"Cube"};
    test_support::RoomOfWorlds room(2, test_support::RoomOfWorlds::Transport::InProcess,
                                    test_support::RoomOfWorlds::DefaultConfig(registry));
    for (int i = 0; i < 2; ++i) {
        // Both worlds need the template, since the second one builds its own copy when the first
        // creates the cube.
        room.World(i).Templates().Register("Cube", [](GameObject& root) {
            root.AddComponent<net::NetworkView>();
            root.AddComponent<CubeMovement>();
        });
    }
    ASSERT_TRUE(room.ConnectAll());
    ASSERT_TRUE(room.Client(0).CreateRoom("cubes", net::RoomOptions{4, true, true}));
    // Room requests finish over several steps, so the test waits for the room to exist before the
    // second client joins it.
    ASSERT_TRUE(room.StepUntil([&] { return room.Client(0).InRoom(); }));
    ASSERT_TRUE(room.Client(1).JoinRoom("cubes"));
    ASSERT_TRUE(room.StepUntil([&] { return room.Client(1).InRoom(); }));

    GameObject* own = nullptr;
    {
        // Makes the first world the current one while the cube is created, and ends with this
        // block.
        World::Scope scope(room.World(0));
        own = room.Client(0).Instantiate("Cube", glm::vec3(0));
    }
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(room.StepUntil([&] { return room.World(1).FindObjectOfType<CubeMovement>() != nullptr; }));
    GameObject* copy = &room.World(1).FindObjectOfType<CubeMovement>()->gameObject();

    // Both devices get the same input, so a copy that stays still cannot be explained by missing
    // axes.
    for (int i = 0; i < 2; ++i) {
        room.World(i).GetService<Input>().SetAxis("Horizontal", 1);
        room.World(i).GetService<Input>().SetAxis("Vertical", 1);
    }
    room.Step(128);  // two seconds
    const glm::vec3 moved = own->transform().GetPosition();
    // Positive axes move the cube in the negative direction, here by more than 5 on each axis in
    // two seconds.
    EXPECT_LT(moved.x, -5.0f);
    EXPECT_LT(moved.z, -5.0f);
    // The exact zero shows two things: the copy ignored its own axes, and the owner's movement was
    // not passed on to it in this setup.
    EXPECT_EQ(copy->transform().GetPosition(), glm::vec3(0)) << "not this device's cube";
}

}  // namespace
