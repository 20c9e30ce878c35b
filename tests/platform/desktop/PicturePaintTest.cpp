/*
 * Paints small scenes in a real desktop window and compares single pixels of the resulting frame
 * with the expected colours. The fixture points the world at a temporary resources folder, into
 * which the tests write PNG files before the client opens and draws. One test covers pictures
 * drawn on the overlay, including ones that cannot be loaded, and the other covers canvas images
 * with transparency, tint, fill, rotation and scale. A blue camera background makes unpainted
 * pixels easy to recognise. Both tests are skipped where no display is available.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/desktop/DesktopClient.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ScreenOverlay.h"
#include "platform/ui/UiRect.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

namespace fs = std::filesystem;

// The process id keeps test processes running at the same time out of each other's folders. Within
// one process the path is the same at each call, which lets the world's configuration and the
// fixture's own member agree.
fs::path ResourcesRoot() {
    return fs::temp_directory_path() / ("picture-paint-" + std::to_string(::getpid()));
}

WorldConfig WithResources(const fs::path& root) {
    WorldConfig config = test_support::QuietConfig();
    config.resourcesRoot = root;
    return config;
}

// Draws its pictures on the overlay every time the overlay is drawn.
class Marks : public Component {
public:
    // The callback reads the list at drawing time, so a test may fill it after the component has
    // been added. The subscription is made in the component's name and is expected to end with it,
    // as the callback uses the component.
    void Awake() override {
        world().GetService<ScreenOverlay>().Subscribe(this, [this] {
            for (const auto& [rect, texture] : marks) world().GetService<ScreenOverlay>().DrawTexture(rect, texture);
        });
    }
    std::vector<std::pair<OverlayRect, std::shared_ptr<Texture2D>>> marks;
};

class PicturePaintTest : public test_support::WorldFixture {
protected:
    // The base class is built before the root member exists, so the path is computed by a separate
    // call here.
    PicturePaintTest() : WorldFixture(WithResources(ResourcesRoot())) {
        // Clears anything left under the same path by an earlier run before the empty folder is
        // made.
        fs::remove_all(root);
        fs::create_directories(root / "UI");
    }
    ~PicturePaintTest() override { fs::remove_all(root); }

    size_t PicturesReported() {
        size_t count = 0;
        for (const LogEntry& entry : world.GetLog().Entries()) {
            // Matches the wording of the log message. If that wording changes, this count becomes
            // zero, and a test expecting zero reports would still pass.
            if (entry.text.find("drawn as a flat rectangle") != std::string::npos) ++count;
        }
        return count;
    }

    // A picture whose top half is red and bottom half yellow, so a flipped one shows.
    void WritePicture(const std::string& file) {
        RgbImage image(8, 8);
        for (int y = 0; y < 8; ++y) {
            // Row 0 is the bottom row of the image, so rows 4 to 7, painted red, are the top half.
            for (int x = 0; x < 8; ++x) image.SetPixel(x, y, y >= 4 ? Rgb{255, 0, 0} : Rgb{255, 255, 0});
        }
        const auto bytes = image.EncodeToPng(log());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything tries to load it.
        std::ofstream(root / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A picture whose left half is opaque white and right half clear.
    void WriteHalfClearPicture(const std::string& file) {
        // Starting from zeros leaves the right half with zero alpha. The loop fills just columns 0
        // to 3 with four bytes of 255, for example bytes 44 to 47 for column 3 of row 1.
        std::vector<uint8_t> rgba(8 * 8 * 4, 0);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 4; ++x)
                std::fill_n(&rgba[static_cast<size_t>((y * 8 + x) * 4)], 4, uint8_t{255});
        }
        png_image image;
        // libpng's simplified interface expects a cleared structure with its version set before
        // use.
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        image.width = image.height = 8;
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        // With no buffer given, this call only works out how many bytes are needed. The second
        // call does the writing and updates the size, which is why the file is written with that
        // size. The fatal assertions require this helper to return void.
        ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
        std::vector<uint8_t> bytes(size);
        ASSERT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr));
        std::ofstream(root / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    }

    // An image centred at (x, y) on the screen, turning and scaling about its middle.
    Image* Picture(Transform& canvas, float x, float y, Color tint, const std::string& texture) {
        GameObject* go = world.CreateGameObject("picture", &canvas);
        auto* rect = go->AddComponent<UiRect>();
        // Anchoring to the canvas's bottom-left corner makes the position count from there. With a
        // size of 60, a picture at x = 50 covers 20 to 80.
        rect->anchorMin = rect->anchorMax = glm::vec2(0.0f);
        rect->anchoredPosition = glm::vec2(x, y);
        rect->size = glm::vec2(60.0f);
        auto* image = go->AddComponent<Image>();
        image->color = tint;
        // Without a texture name the image gets no sprite and is painted as a flat rectangle in
        // its colour.
        if (!texture.empty()) {
            image->sprite = Sprite::Create("half");
            image->sprite->texture = texture;
        }
        return image;
    }

    const fs::path root = ResourcesRoot();
};

TEST_F(PicturePaintTest, PaintsTheOverlayPicturesOnTopAndUnloadablesAsFlatRectangles) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
#if defined(__SANITIZE_ADDRESS__)
    // Keeps the leak checker from reporting what is allocated from here to the end of the test.
    __lsan::ScopedDisabler driverAllocations;
#endif
    WritePicture("UI/Mark.png");
    std::ofstream(root / "UI/Broken.png") << "not a picture";
    GameObject* camera = world.CreateGameObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>()->backgroundColor = Color(0, 0, 1, 1);
    auto* marks = world.CreateGameObject("Crosshair")->AddComponent<Marks>();
    // One picture loads and three cannot: a file that does not exist, a file that is not a PNG,
    // and a path leading out of the resources folder. They stand 80 apart, so there is background
    // between them.
    marks->marks = {
        {OverlayRect{20, 20, 40, 40}, Texture2D::Create("mark", 8, 8, "UI/Mark")},
        {OverlayRect{100, 20, 40, 40}, Texture2D::Create("missing", 8, 8, "UI/Missing")},
        {OverlayRect{180, 20, 40, 40}, Texture2D::Create("broken", 8, 8, "UI/Broken.png")},
        {OverlayRect{260, 20, 40, 40}, Texture2D::Create("outside", 8, 8, "../secret")},
    };

    DesktopClient client(world);
    ASSERT_TRUE(client.Open(DesktopOptions{"test", 320, 240, false}));
    ASSERT_TRUE(client.RunFrame(1.0f / 60.0f));
    // A second frame draws the same pictures again. Reporting failures at every draw would give
    // six log entries instead of three.
    ASSERT_TRUE(client.RunFrame(1.0f / 60.0f));
    const RgbImage& frame = world.GetService<Screen>().FrameBuffer();
    // Overlay rectangles are measured from the top left; the frame's rows from the bottom.
    auto at = [&](int x, int top) { return frame.GetPixel(x, 239 - top); };
    // The picture covers 20 to 60 from the left and from the top, so its halves meet at 40 and the
    // samples at 25 and 55 fall well inside them.
    EXPECT_EQ(at(40, 25), (Rgb{255, 0, 0})) << "the picture's top half, upright";
    EXPECT_EQ(at(40, 55), (Rgb{255, 255, 0})) << "its bottom half";
    EXPECT_EQ(at(10, 40), (Rgb{0, 0, 255})) << "the sky beside it";
    // These are the middles of the three rectangles that could not be loaded, for example 100 + 40
    // / 2 = 120.
    for (int x : {120, 200, 280}) EXPECT_EQ(at(x, 40), (Rgb{255, 255, 255})) << "a flat rectangle at " << x;
    EXPECT_EQ(PicturesReported(), 3u) << "each picture that can't be loaded is reported once";

    // Nothing subscribed: the overlay draws nothing.
    world.Destroy(&marks->gameObject());
    ASSERT_TRUE(client.RunFrame(1.0f / 60.0f));
    // The same pixel was red before the component was destroyed.
    EXPECT_EQ(world.GetService<Screen>().FrameBuffer().GetPixel(40, 239 - 25), (Rgb{0, 0, 255}));
}

// A sprite shows its PNG with the PNG's transparency, tinted by the image's colour; a flat image is cut
// by its fill; both turn and scale with their objects about their pivots.
TEST_F(PicturePaintTest, ImagesShowTheirPicturesWithTransparencyTintFillTurnAndScale) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    WriteHalfClearPicture("UI/Half.png");
    GameObject* camera = world.CreateGameObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>()->backgroundColor = Color(0, 0, 1, 1);
    GameObject* hud = world.CreateGameObject("HUD");
    hud->AddComponent<UiRect>();
    hud->AddComponent<Canvas>();
    Transform& canvas = hud->transform();
    Picture(canvas, 50, 120, Color(0, 1, 0, 1), "UI/Half");  // tinted green
    // White leaves the picture's own colours unchanged, so only the rotation shows.
    Image* turned = Picture(canvas, 150, 120, Color(1), "UI/Half");
    turned->transform().SetLocalEulerAngles(glm::vec3(0, 0, 180));  // its clear half now on the left
    Image* cut = Picture(canvas, 250, 120, Color(1, 0, 0, 1), "");
    cut->type = ImageType::Filled;
    cut->fillMethod = FillMethod::Horizontal;
    // Half of a horizontal fill keeps the left part. At half scale the image covers 235 to 265, so
    // the fill ends at 250.
    cut->SetFillAmount(0.5f);
    cut->transform().SetLocalScale(glm::vec3(0.5f, 0.5f, 1.0f));  // 30 across, about its middle

    DesktopClient client(world);
    ASSERT_TRUE(client.Open(DesktopOptions{"test", 320, 240, false}));
    ASSERT_TRUE(client.RunFrame(1.0f / 60.0f));
    const RgbImage& frame = world.GetService<Screen>().FrameBuffer();
    const Rgb sky{0, 0, 255};
    // The picture covers 20 to 80 and its opaque half ends at 50. White multiplied by the green
    // tint gives pure green.
    EXPECT_EQ(frame.GetPixel(35, 120), (Rgb{0, 255, 0})) << "the opaque half, tinted";
    EXPECT_EQ(frame.GetPixel(65, 120), sky) << "the clear half shows what is behind";
    // This picture covers 120 to 180 about its middle at 150. Unturned, pixel 135 would be white
    // and 165 would be sky.
    EXPECT_EQ(frame.GetPixel(135, 120), sky) << "turned half a turn: clear on the left";
    EXPECT_EQ(frame.GetPixel(165, 120), (Rgb{255, 255, 255}));
    EXPECT_EQ(frame.GetPixel(240, 120), (Rgb{255, 0, 0})) << "the filled half, scaled down";
    EXPECT_EQ(frame.GetPixel(255, 120), sky) << "the unfilled half";
    // Without the scaling the rectangle would start at 220, and this pixel would be red.
    EXPECT_EQ(frame.GetPixel(225, 120), sky) << "outside the scaled rectangle";
    // An image that never had a sprite does not count as a picture that failed to load.
    EXPECT_EQ(PicturesReported(), 0u);
}

}  // namespace
