/*
 * Runs a real desktop window for a few frames and reads the pixels back, to show that overlay
 * pictures land on top of the scene the right way up. The fixture makes a temporary resources
 * directory, and the test puts one good and one corrupt picture in it. A component subscribed to
 * the overlay then draws four textures whenever the overlay is drawn, three of which can't be
 * loaded. Destroying that component must leave only the camera's background.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/desktop/DesktopClient.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/ScreenOverlay.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

namespace fs = std::filesystem;

// The process id keeps test processes that run side by side out of each other's directory, while
// repeated calls within one process agree on the path.
fs::path ResourcesRoot() { return fs::temp_directory_path() / ("overlay-paint-" + std::to_string(::getpid())); }

WorldConfig WithResources(const fs::path& root) {
    WorldConfig config = test_support::QuietConfig();
    config.resourcesRoot = root;
    return config;
}

// Draws its pictures on the overlay every time the overlay is drawn.
class Marks : public Component {
public:
    void Awake() override {
        // The callback reads `marks` when it draws, so the test can fill the list after the
        // component has woken.
        world().GetService<ScreenOverlay>().Subscribe(this, [this] {
            for (const auto& [rect, texture] : marks) world().GetService<ScreenOverlay>().DrawTexture(rect, texture);
        });
    }
    std::vector<std::pair<OverlayRect, std::shared_ptr<Texture2D>>> marks;
};

class OverlayPaintTest : public test_support::WorldFixture {
protected:
    // The base class is built before the member `root`, so the path has to come from
    // ResourcesRoot() here.
    OverlayPaintTest() : WorldFixture(WithResources(ResourcesRoot())) {
        fs::remove_all(root);
        fs::create_directories(root / "UI");
    }
    ~OverlayPaintTest() override { fs::remove_all(root); }

    size_t PicturesReported() {
        size_t count = 0;
        for (const LogEntry& entry : world.GetLog().Entries()) {
            if (entry.text.find("drawn as a flat rectangle") != std::string::npos) ++count;
        }
        return count;
    }

    // A picture whose top half is red and bottom half yellow, so a flipped one shows.
    void WritePicture(const std::string& file) {
        RgbImage image(8, 8);
        for (int y = 0; y < 8; ++y) {
            // Row 0 is the bottom one, so rows 4 to 7 are the upper half.
            for (int x = 0; x < 8; ++x) image.SetPixel(x, y, y >= 4 ? Rgb{255, 0, 0} : Rgb{255, 255, 0});
        }
        const auto bytes = image.EncodeToPng(log());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything loads it.
        std::ofstream(root / file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    }

    const fs::path root = ResourcesRoot();
};

TEST_F(OverlayPaintTest, PaintsTheOverlayPicturesOnTopAndUnloadablesAsFlatRectangles) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;
#endif
    WritePicture("UI/Mark.png");
    std::ofstream(root / "UI/Broken.png") << "not a picture";
    GameObject* camera = world.CreateGameObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>()->backgroundColor = Color(0, 0, 1, 1);
    auto* marks = world.CreateGameObject("Crosshair")->AddComponent<Marks>();
    marks->marks = {
        {OverlayRect{20, 20, 40, 40}, Texture2D::Create("mark", 8, 8, "UI/Mark")},
        {OverlayRect{100, 20, 40, 40}, Texture2D::Create("missing", 8, 8, "UI/Missing")},
        {OverlayRect{180, 20, 40, 40}, Texture2D::Create("broken", 8, 8, "UI/Broken.png")},
        {OverlayRect{260, 20, 40, 40}, Texture2D::Create("outside", 8, 8, "../secret")},
    };

    DesktopClient client(world);
    ASSERT_TRUE(client.Open(DesktopOptions{"test", 320, 240, false}));
    ASSERT_TRUE(client.RunFrame(1.0f / 60.0f));
    // The second frame draws the failing pictures again, so the count of 3 below also shows that
    // failures aren't reported per draw.
    ASSERT_TRUE(client.RunFrame(1.0f / 60.0f));
    const RgbImage& frame = world.GetService<Screen>().FrameBuffer();
    // Overlay rectangles are measured from the top left; the frame's rows from the bottom.
    auto at = [&](int x, int top) { return frame.GetPixel(x, 239 - top); };
    // The picture covers 20 to 60 from the top, so 25 falls in its red half and 55 in its yellow
    // one.
    EXPECT_EQ(at(40, 25), (Rgb{255, 0, 0})) << "the picture's top half, upright";
    EXPECT_EQ(at(40, 55), (Rgb{255, 255, 0})) << "its bottom half";
    EXPECT_EQ(at(10, 40), (Rgb{0, 0, 255})) << "the sky beside it";
    for (int x : {120, 200, 280}) EXPECT_EQ(at(x, 40), (Rgb{255, 255, 255})) << "a flat rectangle at " << x;
    EXPECT_EQ(PicturesReported(), 3u) << "each picture that can't be loaded is reported once";

    // Nothing subscribed: the overlay draws nothing.
    world.Destroy(&marks->gameObject());
    ASSERT_TRUE(client.RunFrame(1.0f / 60.0f));
    EXPECT_EQ(world.GetService<Screen>().FrameBuffer().GetPixel(40, 239 - 25), (Rgb{0, 0, 255}));
}

}  // namespace
