#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/desktop/DesktopClient.h"
#include "platform/render/Camera.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class DesktopClientTest : public test_support::WorldFixture {};

// Needs a display (the test script runs the suites under a virtual X server).
TEST_F(DesktopClientTest, DrawsTheSceneAndTheUiIntoTheScreenReadBack) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the GL driver keeps allocations until the process ends
#endif
    GameObject* camera = world.CreateGameObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>()->backgroundColor = Color(0, 0, 1, 1);
    camera->transform().SetPosition({0, 2, -6});
    GameObject* ground = world.CreateGameObject("Ground");
    ground->AddComponent<MeshFilter>()->mesh = PrimitiveMesh(PrimitiveType::Plane);
    ground->AddComponent<MeshRenderer>()->SetMaterial(Material::Create("grass", Color(0, 1, 0, 1)));

    GameObject* hud = world.CreateGameObject("HUD");
    hud->AddComponent<UiRect>();
    hud->AddComponent<Canvas>();
    GameObject* bar = world.CreateGameObject("Health", &hud->transform());
    auto* rect = bar->AddComponent<UiRect>();
    rect->anchorMin = rect->anchorMax = rect->pivot = glm::vec2(0, 1);
    rect->size = glm::vec2(80, 20);
    rect->anchoredPosition = glm::vec2(10, -10);
    bar->AddComponent<Image>()->color = Color(1, 0, 0, 1);

    DesktopClient client(world);
    ASSERT_TRUE(client.Open(DesktopOptions{"test", 320, 240, false}));
    ASSERT_TRUE(client.RunFrame(1.0f / 60.0f));
    const Screen& screen = world.GetService<Screen>();
    ASSERT_EQ(screen.Width(), 320);
    RgbImage first = screen.FrameBuffer();
    EXPECT_GT(first.GetPixel(160, 20).g, 100) << "ground at the bottom of the view";
    EXPECT_LT(first.GetPixel(160, 20).b, 60);
    EXPECT_GT(first.GetPixel(160, 230).b, 200) << "sky behind";
    EXPECT_GT(first.GetPixel(30, 220).r, 200) << "the HUD bar, top left";
    EXPECT_LT(first.GetPixel(30, 220).g, 60);

    // Walking forward and looking down shows more ground and changes the frame.
    camera->transform().SetPosition({0, 2, 0});
    camera->transform().SetEulerAngles({30, 0, 0});
    ASSERT_TRUE(client.RunFrame(1.0f / 60.0f));
    const RgbImage& second = screen.FrameBuffer();
    EXPECT_GT(second.GetPixel(160, 120).g, 100) << "ground in the middle of the view";
    EXPECT_NE(second.Pixels(), first.Pixels());
}

}  // namespace
