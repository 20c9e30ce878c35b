// The sandbox scene: the legacy kit, the prototypes and the prototype shooter each at work.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "content/GameContent.h"
#include "content/SandboxScene.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiRect.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::HasNoEntriesOf;

namespace {

class SandboxSceneTest : public test_support::WorldFixture {};

TEST_F(SandboxSceneTest, TheKitThePrototypesAndTheShooterRunInTheSandbox) {
    // The resolution is fixed before the scene loads, since the stick is later pressed at a screen
    // position taken from its rectangle.
    world.GetService<Screen>().SetResolution(1280, 720);
    content::RegisterGameContent(world);
    world.LoadScene(content::kSandboxScene);
    StepSeconds(0.5);
    GameObject* kit = world.Find("LegacyCharacter");
    GameObject* cube = world.Find("PrototypePlayer");
    GameObject* zombie = world.Find("Zombie");
    ASSERT_TRUE(kit && cube && zombie);
    const glm::vec3 kitStart = kit->transform().GetPosition();
    const glm::vec3 cubeStart = cube->transform().GetPosition();
    // Taken after the half-second warm-up. The later check measures to the cube's new position, so
    // a zombie passes only by gaining on a cube that is itself moving.
    const float zombieGap = glm::distance(zombie->transform().GetPosition(), cubeStart);

    // The kit walks on its on-screen stick, pushed up with the mouse; the cube on the keyboard's axes.
    Input& input = world.GetService<Input>();
    const glm::vec2 stick = RectOf(*world.Find("MoveStick")).ScreenRect().Center();
    input.PointerDown(kMouseLeftPointer, stick);
    // The press gets a frame of its own, so the stick meets a touch at its centre before the
    // pointer moves 90 units up.
    Step();
    input.PointerMove(kMouseLeftPointer, stick + glm::vec2(0, 90));
    // Neither the pointer nor the axis is released, so both characters are driven through the same
    // second.
    input.SetAxis("Horizontal", 1.0f);
    StepSeconds(1.0);
    // Distance has no sign: this proves travel of more than one unit, not its direction.
    EXPECT_GT(glm::distance(kit->transform().GetPosition(), kitStart), 1.0f);
    EXPECT_GT(glm::distance(cube->transform().GetPosition(), cubeStart), 1.0f);
    EXPECT_LT(glm::distance(zombie->transform().GetPosition(), cube->transform().GetPosition()), zombieGap)
        << "the zombies chase the cube";
    const auto* sphere = world.Find("GeneratedSphere")->GetComponent<MeshFilter>();
    ASSERT_TRUE(sphere && sphere->mesh);
    EXPECT_FALSE(sphere->mesh->vertices.empty());
    EXPECT_THAT(log(), HasNoEntriesOf(LogLevel::Error));
}

}  // namespace
