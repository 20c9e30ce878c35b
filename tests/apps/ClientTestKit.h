#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/desktop/DesktopClient.h"
#include "platform/net/server/ServerConfig.h"
#include "platform/render/Color.h"
#include "platform/render/RgbImage.h"
#include "support/GameJourney.h"
#include "support/WorldFixture.h"

namespace platform {
class Button;
class GameObject;
class Renderer;
class World;
}  // namespace platform

namespace client_test {

// A device of the game's content played in a 1280x720 window from its first screen, a frame of 1/60 s
// at a time. Skipped when there is no display.
class GameWindowTest : public test_support::WorldFixture {
protected:
    void SetUp() override;
    void Frame();
    void Frames(int count);
    // Through the menus into the game scene, as PlayThroughMenus does.
    bool PlayIntoTheGame();
    const platform::RgbImage& Shot();

    std::unique_ptr<platform::DesktopClient> client;

private:
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations_;  // the GL driver keeps allocations until the process ends
#endif
};

// What the game's room server accepts: its shipped registry of templates and remote calls.
platform::net::ServerConfig GameServerConfig();

// Runs displayed frames of a fixed length until `done` holds; false when it did not within `maxFrames`.
bool RunUntil(platform::DesktopClient& client, const std::function<bool()>& done, int maxFrames,
              float dt = 1.0f / 60.0f);

// A click on a widget's middle, fed to the World's input as the mouse does: pressed for one frame,
// released at the next (`step` runs one frame).
void Click(platform::World& world, platform::GameObject& widget, const std::function<void()>& step);

// Through the menus into the game scene, the own and the other characters, buttons by name.
using test_support::FindButton;
using test_support::OtherCharacter;
using test_support::OwnCharacter;
using test_support::PlayThroughMenus;

// The renderer covering the widest stretch of x-z ground: the ground of a scene.
platform::Renderer* FindGround(platform::World& world);

// A colour as the screen's 8-bit channels show it, unlit.
platform::Rgb Channels(const platform::Color& color);

// The colour a flat surface of `color` facing `normal` shows under the client's light; facing up.
platform::Rgb LitColor(const platform::Color& color, glm::vec3 normal, const platform::Lighting& light);
platform::Rgb LitUpwardColor(const platform::Color& color, const platform::Lighting& light);

// Whether the pixel at a screen point shows one of these colours, within `tolerance` on each channel.
bool ShowsOneOf(const platform::RgbImage& image, glm::vec2 point, const std::vector<platform::Rgb>& colors,
                int tolerance = 12);

// The share of pixels (0..1) within `tolerance` of `color` on each channel.
double ShareOfColor(const platform::RgbImage& image, platform::Rgb color, int tolerance = 12);

// The share of pixels (0..1) that differ between two frames of one size by more than `tolerance`.
double ShareChanged(const platform::RgbImage& a, const platform::RgbImage& b, int tolerance = 8);

// How many pixels within `radius` of `centre` grew brighter from one frame to the next by more than
// `threshold` (the sum of their channels): what a flash or sparks light up.
int PixelsLitUp(const platform::RgbImage& before, const platform::RgbImage& after, glm::ivec2 centre,
                int radius, int threshold = 200);

// The World's opaque UI images of a flat colour (those under `under` only, when given) checked against
// the frame: every image whose middle no other graphic drawn after it covers must show its own colour there.
struct HudCheck {
    int checked = 0;
    int shown = 0;
    std::string firstMissing;  // the name of an image that was not on the screen
};
HudCheck CheckUiImages(platform::World& world, const platform::RgbImage& frame,
                       const platform::GameObject* under = nullptr);

}  // namespace client_test
