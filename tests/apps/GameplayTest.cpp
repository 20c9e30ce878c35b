#include <gtest/gtest.h>

#include "ClientTestKit.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"

using namespace platform;

namespace {

class GameplayTest : public client_test::GameWindowTest {};

// The client plays the game from its first screen: through the menus by clicking, into the game
// scene, where the frame read back from the screen shows the ground and the HUD and follows a walk.
TEST_F(GameplayTest, TheFrameShowsTheGroundAndTheHudAndFollowsTheWalk) {
    ASSERT_TRUE(PlayIntoTheGame()) << "in scene " << world.ActiveSceneName();
    Frames(30);

    const Screen& screen = world.GetService<Screen>();
    const RgbImage before = screen.FrameBuffer();
    Renderer* ground = client_test::FindGround(world);
    ASSERT_NE(ground, nullptr);
    const Rgb groundColor =
        client_test::LitUpwardColor(ground->GetMaterial()->color, client->SceneLighting());
    EXPECT_GT(client_test::ShareOfColor(before, groundColor), 0.05) << "the ground fills part of the view";
    const client_test::HudCheck hud = client_test::CheckUiImages(world, before);
    EXPECT_GT(hud.checked, 3);
    EXPECT_EQ(hud.shown, hud.checked) << hud.firstMissing << " is not on the screen";

    GameObject* player = client_test::OwnCharacter(world);
    ASSERT_NE(player, nullptr);
    const glm::vec3 start = player->transform().GetPosition();
    const glm::vec3 facing = player->transform().Forward();
    world.GetService<Input>().SetAxis("Vertical", 1.0f);
    Frames(60);
    world.GetService<Input>().SetAxis("Vertical", 0.0f);
    Frames(10);

    const glm::vec3 moved = player->transform().GetPosition() - start;
    EXPECT_GT(glm::dot(moved, facing), 1.0f) << "walked forward";
    const RgbImage after = screen.FrameBuffer();
    EXPECT_GT(client_test::ShareChanged(before, after), 0.02) << "the view moved with the walk";
    EXPECT_GT(client_test::ShareOfColor(after, groundColor), 0.05);
}

}  // namespace
