/*
 * Draws small scenes through DesktopClient and judges them by single pixels read back from the
 * world's Screen. A test builds its objects in the world, opens a client on that world, runs
 * frames, and then asks Screen for the picture. Pixel rows count from the bottom, as UI positions
 * do, so the same numbers serve for placing a widget and for probing it. Colour checks use wide
 * limits rather than exact values where lighting or blending takes part. Without a DISPLAY the
 * tests skip before building anything.
 */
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
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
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
    // Two units above the ground and six back from its middle, so the ground fills the low rows of
    // the view and the background the high ones.
    camera->transform().SetPosition({0, 2, -6});
    GameObject* ground = world.CreateGameObject("Ground");
    ground->AddComponent<MeshFilter>()->mesh = PrimitiveMesh(PrimitiveType::Plane);
    ground->AddComponent<MeshRenderer>()->SetMaterial(Material::Create("grass", Color(0, 1, 0, 1)));

    GameObject* hud = world.CreateGameObject("HUD");
    hud->AddComponent<UiRect>();
    hud->AddComponent<Canvas>();
    GameObject* bar = world.CreateGameObject("Health", &hud->transform());
    auto* rect = bar->AddComponent<UiRect>();
    // Anchors and pivot at the top left make the position an offset from that corner, with y
    // pointing up. On the 240-row screen the bar covers x 10 to 90 and rows 210 to 230, so the
    // probe at (30, 220) lands inside it.
    rect->anchorMin = rect->anchorMax = rect->pivot = glm::vec2(0, 1);
    rect->size = glm::vec2(80, 20);
    rect->anchoredPosition = glm::vec2(10, -10);
    bar->AddComponent<Image>()->color = Color(1, 0, 0, 1);

    DesktopClient client(world);
    ASSERT_TRUE(client.Open(DesktopOptions{"test", 320, 240, false}));
    ASSERT_TRUE(client.RunFrame(1.0f / 60.0f));
    const Screen& screen = world.GetService<Screen>();
    ASSERT_EQ(screen.Width(), 320);
    // Taken by value on purpose of the later checks: this picture is compared with frames drawn
    // after it.
    RgbImage first = screen.FrameBuffer();
    EXPECT_GT(first.GetPixel(160, 20).g, 100) << "ground at the bottom of the view";
    EXPECT_LT(first.GetPixel(160, 20).b, 60);
    EXPECT_GT(first.GetPixel(160, 230).b, 200) << "sky behind";
    EXPECT_GT(first.GetPixel(30, 220).r, 200) << "the HUD bar, top left";
    EXPECT_LT(first.GetPixel(30, 220).g, 60);

    // A low sun from the scene grazes the ground: it comes out darker.
    GameObject* sun = world.CreateGameObject("Directional Light");
    // The direction dips about 6 degrees below the horizon (0.1 down for 1 forward), so it meets
    // the ground's upright normal at a cosine of only about 0.1.
    sun->transform().SetForward(glm::normalize(glm::vec3(0, -0.1f, 1)));
    ASSERT_TRUE(client.RunFrame(1.0f / 60.0f));
    // Asks for a drop of more than 40 levels in green, so a tiny rounding difference does not
    // pass.
    EXPECT_LT(screen.FrameBuffer().GetPixel(160, 20).g + 40, first.GetPixel(160, 20).g);
    world.Destroy(sun);

    // Walking forward and looking down shows more ground and changes the frame.
    camera->transform().SetPosition({0, 2, 0});
    // From height 2, a view tilted 30 degrees down meets the ground about 3.5 units ahead (2 / tan
    // 30), which puts ground at the centre pixel.
    camera->transform().SetEulerAngles({30, 0, 0});
    ASSERT_TRUE(client.RunFrame(1.0f / 60.0f));
    const RgbImage& second = screen.FrameBuffer();
    EXPECT_GT(second.GetPixel(160, 120).g, 100) << "ground in the middle of the view";
    EXPECT_NE(second.Pixels(), first.Pixels());
}

// A widget of the HUD at a fixed place (bottom left corner at x, y) with a coloured picture.
GameObject* Widget(World& w, Transform& parent, float x, float y, glm::vec2 size, Color color) {
    GameObject* go = w.CreateGameObject("widget", &parent);
    auto* rect = go->AddComponent<UiRect>();
    // The offset is taken from the parent's corner, so a widget nested in another is placed
    // relative to that one and not to the screen.
    rect->anchorMin = rect->anchorMax = rect->pivot = glm::vec2(0, 0);
    rect->anchoredPosition = glm::vec2(x, y);
    rect->size = size;
    go->AddComponent<Image>()->color = color;
    return go;
}

TEST_F(DesktopClientTest, TheScreenIsReadBackWhenAskedAndKeepsTheLastFrameAfterTheClientCloses) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    GameObject* cameraObject = world.CreateGameObject("Main Camera");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<Camera>();
    // Belongs to the world and not to the client, so it can still be asked after the client is
    // gone.
    const Screen& screen = world.GetService<Screen>();
    {
        // Lives only in this block; its destructor runs while the last frame is still unread.
        DesktopClient client(world);
        ASSERT_TRUE(client.Open(DesktopOptions{"test", 64, 48, false}));
        camera->backgroundColor = Color(1, 0, 0, 1);
        ASSERT_TRUE(client.RunFrame(1.0f / 60.0f));
        // A second colour before any read tells the latest frame from the first: red here would
        // mean a stale picture.
        camera->backgroundColor = Color(0, 1, 0, 1);
        ASSERT_TRUE(client.RunFrame(1.0f / 60.0f));
        EXPECT_TRUE(screen.HasPendingFrame()) << "frames nobody looked at were not read back";
        // Asking for the picture is what fetches it, which is why the pending flag is true just
        // before this line and false just after.
        EXPECT_EQ(screen.FrameBuffer().GetPixel(5, 5), (Rgb{0, 255, 0})) << "the latest frame";
        EXPECT_FALSE(screen.HasPendingFrame());
        camera->backgroundColor = Color(1, 1, 1, 1);
        // Deliberately left unread: the white picture has to survive the closing of the client to
        // be seen below.
        ASSERT_TRUE(client.RunFrame(1.0f / 60.0f));
    }
    EXPECT_EQ(screen.FrameBuffer().GetPixel(5, 5), (Rgb{255, 255, 255}));
    EXPECT_EQ(screen.FrameBuffer().Width(), 64);
}

TEST_F(DesktopClientTest, WidgetsShowTheirStateOnTheScreen) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    GameObject* hud = world.CreateGameObject("HUD");
    hud->AddComponent<UiRect>();
    hud->AddComponent<Canvas>();
    Transform& root = hud->transform();

    GameObject* slider = Widget(world, root, 10, 10, {100, 20}, Color(0.2f, 0.2f, 0.2f, 1));
    // On a bar from x 10 to 110, a value of 0.75 fills up to about x 85. The probes at x 50 and x
    // 100 therefore fall on either side of the edge.
    slider->AddComponent<Slider>()->SetValue(0.75f);

    GameObject* view = Widget(world, root, 130, 10, {60, 60}, Color(0, 0, 0, 1));
    // Much taller than its view: it spans rows -190 to 210 while the view shows only 10 to 70. Row
    // 40 must be red, and row 80 would be red too if the content were not clipped.
    GameObject* content = Widget(world, view->transform(), 0, -200, {60, 400}, Color(1, 0, 0, 1));
    auto* scroll = view->AddComponent<ScrollView>();
    scroll->content = content->GetComponent<UiRect>();

    GameObject* off = Widget(world, root, 210, 10, {40, 40}, Color(1, 1, 1, 1));
    // The picture is plain white, so a pixel between 60 and 200 shows it was dimmed yet still
    // drawn.
    off->AddComponent<Button>()->interactable = false;

    GameObject* choice = Widget(world, root, 10, 200, {100, 20}, Color(0.3f, 0.3f, 0.3f, 1));
    auto* dropdown = choice->AddComponent<Dropdown>();
    dropdown->AddOptions(std::vector<std::string>{"Low", "High"});
    // The list has to be open before the frame is drawn, since the check looks at an entry and not
    // at the closed box.
    dropdown->Show();

    DesktopClient client(world);
    ASSERT_TRUE(client.Open(DesktopOptions{"widgets", 320, 240, false}));
    ASSERT_TRUE(client.RunFrame(1.0f / 60.0f));
    const RgbImage& frame = world.GetService<Screen>().FrameBuffer();
    EXPECT_GT(frame.GetPixel(50, 20).r, frame.GetPixel(100, 20).r + 40) << "the slider is filled to its value";
    EXPECT_GT(frame.GetPixel(160, 40).r, 200) << "scrolled content in its view";
    EXPECT_LT(frame.GetPixel(160, 80).r, 60) << "and cut off above it";
    const Rgb faded = frame.GetPixel(230, 30);
    EXPECT_GT(faded.r, 60);
    EXPECT_LT(faded.r, 200) << "a button that can't be used is drawn faded";
    const Rect entry = dropdown->EntryRect(1);
    // Probes four pixels in from the entry's right and lower edges. The box's own grey of 0.3 is
    // about 77 of 255, so it can't pass for the bright list.
    EXPECT_GT(frame.GetPixel(static_cast<int>(entry.x + entry.width - 4), static_cast<int>(entry.y + 4)).g, 200)
        << "the open list of the dropdown";
}

}  // namespace
