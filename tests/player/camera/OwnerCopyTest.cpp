/*
 * Checks that a character's orbit camera obeys input only on the device that owns the character.
 * Two worlds register the same template, device 0 spawns from it, and device 1 receives a copy.
 * Both devices then get the same mouse input, so a difference between the rigs can only come from
 * ownership. Registration has to come before the spawn, since each device builds its copy from its
 * own template.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "player/camera/MyCamera.h"
#include "support/RoomOfWorlds.h"

using namespace platform;
using namespace platform::net;
using test_support::RoomOfWorlds;

namespace {

// A networked character with its camera 5 behind and 2 above; both copies keep the camera as a
// child here, so that only the rig's own decision tells the copies apart.
void RegisterCharacter(World& world) {
    World::Scope scope(world);
    world.Templates().Register("CameraPlayer", [](GameObject& root) {
        root.AddComponent<NetworkView>();
        GameObject* cam = root.world().CreateGameObject("PlayerCamera", &root.transform());
        cam->transform().SetLocalPosition({0, 2, -5});
        auto* rig = cam->AddComponent<MyCamera>();
        rig->target = &root.transform();
    });
}

TEST(OwnerCopyTest, OnlyTheOwnersCopyTurnsItsCamera) {
    ServerRegistry registry;
    registry.templates = {"CameraPlayer"};
    RoomOfWorlds room(2, RoomOfWorlds::Transport::InProcess, RoomOfWorlds::DefaultConfig(registry));
    for (int i = 0; i < 2; ++i) RegisterCharacter(room.World(i));
    ASSERT_TRUE(room.ConnectAll());
    ASSERT_TRUE(room.Client(0).CreateRoom("camera"));
    ASSERT_TRUE(room.StepUntil([&] { return room.Client(0).InRoom(); }));
    ASSERT_TRUE(room.Client(1).JoinRoom("camera"));
    ASSERT_TRUE(room.StepUntil([&] { return room.Client(1).InRoom(); }));

    GameObject* own = nullptr;
    {
        World::Scope scope(room.World(0));
        own = room.Client(0).Instantiate("CameraPlayer", {10, 0, 0});
    }
    ASSERT_NE(own, nullptr);
    const int viewId = own->GetComponent<NetworkView>()->ViewId();
    // The view id is the same on both devices, so finding it on the second one means the copy has
    // arrived.
    ASSERT_TRUE(room.StepUntil([&] { return room.Client(1).FindView(viewId) != nullptr; }));
    GameObject* copy = &room.Client(1).FindView(viewId)->gameObject();
    // The copy's camera position is recorded after these frames, so movement while starting up is
    // not mistaken for a turn.
    room.Step(2);

    MyCamera* ownRig = own->GetComponentInChildren<MyCamera>();
    MyCamera* copyRig = copy->GetComponentInChildren<MyCamera>();
    const glm::vec3 copyCameraAt = copyRig->transform().GetPosition();
    // The axis value counts for a single frame: 64 frames later the yaw is 8 degrees, not 64 times
    // that.
    for (int i = 0; i < 2; ++i) room.World(i).GetService<Input>().SetAxis("Mouse X", 1.0f);
    room.Step(64);

    EXPECT_FLOAT_EQ(ownRig->yAxis, 8.0f);
    EXPECT_NE(ownRig->transform().GetPosition(), glm::vec3(10, 2, -5));
    // Turning moves the camera around the character at a constant distance, here sqrt(4 + 25),
    // about 5.39.
    EXPECT_NEAR(glm::length(ownRig->transform().GetPosition() - glm::vec3(10, 0, 0)),
                glm::length(glm::vec3(0, 2, -5)), 1e-3f);
    EXPECT_EQ(copyRig->yAxis, 0.0f);
    EXPECT_EQ(copyRig->transform().GetPosition(), copyCameraAt);
}

}  // namespace
