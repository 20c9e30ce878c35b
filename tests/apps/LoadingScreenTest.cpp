/*
 * Plays through the first menus until the connecting scene is active, then judges the loading
 * overlay by its pixels. A scripted player taps the buttons while frames run, captures taken at
 * equal intervals are compared in pairs over the spinner's rectangle, and the last capture is
 * sampled at the robot's projected position. The scene is checked again after the captures,
 * because a change of scene among them would also change the pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ClientTestKit.h"
#include "match/flow/FunkyLoaderController.h"
#include "match/flow/RotateLoader.h"
#include "platform/core/World.h"
#include "platform/desktop/ScriptedPlayer.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"

using namespace platform;

namespace {

class LoadingScreenTest : public client_test::GameWindowTest {};

// Shares of the pixels inside `r` that differ between two frames.
double ShareChangedIn(const RgbImage& a, const RgbImage& b, const Rect& r) {
    int changed = 0, total = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            const Rgb p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            // The three channel differences are summed and must pass 60: 20 on each channel is not
            // yet a change, 21 on each is.
            changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60 ? 1 : 0;
            ++total;
        }
    }
    // A rectangle that covers no pixels gives 0 instead of a division by zero.
    return total ? static_cast<double>(changed) / total : 0.0;
}

// On the Connecting screen the spinner turns (four frames 0.3 s apart all differ where it is) and the
// loading overlay's Robot stands in front of its backdrop.
TEST_F(LoadingScreenTest, TheSpinnerTurnsAndTheRobotShowsOnTheConnectingScreen) {
    ScriptedPlayer player;
    player.TapInTurn({"AnonymousSignInButton", "CustomMatchButton"});
    const auto frame = [&] {
        player.Feed(world);
        Frame();
    };
    // Gives up after 1800 frames, which is 30 seconds of play.
    for (int f = 0; f < 60 * 30 && world.ActiveSceneName() != "Connecting"; ++f) frame();
    ASSERT_EQ(world.ActiveSceneName(), "Connecting");
    frame();

    auto* spinner = world.FindObjectOfType<RotateLoader>();
    ASSERT_NE(spinner, nullptr) << "the overlay is shown";
    const Rect where = RectOf(spinner->gameObject()).ScreenRect();
    std::vector<RgbImage> captures;
    for (int i = 0; i < 4; ++i) {
        // Shot returns a reference to the screen's frame buffer, so each capture is stored as a
        // copy that later frames cannot change.
        captures.push_back(Shot());
        for (int f = 0; f < 18; ++f) frame();  // 0.3 s
    }
    ASSERT_EQ(world.ActiveSceneName(), "Connecting");
    for (int i = 1; i < 4; ++i) {
        EXPECT_GT(ShareChangedIn(captures[i - 1], captures[i], where), 0.05)
            << "between captures " << i - 1 << " and " << i;
    }

    const FunkyLoaderController* overlay = FunkyLoaderController::Instance();
    ASSERT_NE(overlay, nullptr);
    const Camera* eye = overlay->GetComponent<Canvas>()->worldCamera.Get();
    ASSERT_NE(eye, nullptr);
    const glm::vec3 robot = eye->WorldToScreenPoint(overlay->Robot.Get()->transform().GetPosition());
    const Rgb body = captures.back().GetPixel(static_cast<int>(robot.x), static_cast<int>(robot.y));
    EXPECT_GT(body.r + body.g + body.b, 300) << "the Robot's light shell over the dark backdrop";
    EXPECT_LT(robot.x, where.x) << "left of the spinner";
}

}  // namespace
