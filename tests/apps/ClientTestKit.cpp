/*
 * Drives a desktop client for tests and measures what its frames show. A fixture opens the window
 * on the first scene; helpers then step frames, feed clicks and wait on conditions. The rest works
 * on pixels: expected colours are computed, with the scene's lighting where it applies, rounded to
 * 8-bit channels and compared with the frame within a tolerance per channel.
 */
#include "ClientTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "content/GameContent.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"

using namespace platform;

namespace client_test {

void GameWindowTest::SetUp() {
    // The skip returns from SetUp at once, so `client` stays null and the test body does not run.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    content::RegisterGameContent(world);
    world.LoadScene(content::kFirstScene);
    client = std::make_unique<DesktopClient>(world);
    ASSERT_TRUE(client->Open(
        DesktopOptions{::testing::UnitTest::GetInstance()->current_test_info()->name(), 1280, 720, false}));
}

void GameWindowTest::Frame() { client->RunFrame(1.0f / 60.0f); }

void GameWindowTest::Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

bool GameWindowTest::PlayIntoTheGame() {
    return PlayThroughMenus(
        world, [this] { Frame(); }, 60 * 40);
}

const RgbImage& GameWindowTest::Shot() { return world.GetService<Screen>().FrameBuffer(); }

net::ServerConfig GameServerConfig() {
    net::ServerConfig config;
    Log log;
    log.SetOutputEnabled(false);
    EXPECT_TRUE(
        net::LoadRegistry(DefaultResourcesRoot() / "Network" / "Registry.json", config.registry, log));
    return config;
}

bool RunUntil(DesktopClient& client, const std::function<bool()>& done, int maxFrames, float dt) {
    // The condition is asked before each frame, so one that already holds costs no frame; a client
    // that no longer runs ends the wait with false.
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done()) return true;
        if (!client.RunFrame(dt)) return false;
    }
    // The last frame may have met the condition, so it is asked once more.
    return done();
}

void Click(World& world, GameObject& widget, const std::function<void()>& step) {
    const glm::vec2 at = RectOf(widget).ScreenRect().Center();
    Input& input = world.GetService<Input>();
    input.SetMousePosition(at);
    input.PointerDown(kMouseLeftPointer, at);
    step();
    input.PointerUp(kMouseLeftPointer, at);
    step();
}

// Compares world-space bounding boxes by their x-z area, so a tall, thin wall counts for little.
// Null when no mesh covers a positive area.
Renderer* FindGround(World& world) {
    Renderer* best = nullptr;
    float widest = 0.0f;
    for (MeshRenderer* renderer : world.FindObjectsOfType<MeshRenderer>()) {
        auto* filter = renderer->GetComponent<MeshFilter>();
        if (!filter || !filter->mesh || filter->mesh->vertices.empty()) continue;
        const glm::mat4 model = renderer->transform().LocalToWorldMatrix();
        // Starting `low` far above and `high` far below real coordinates lets the first vertex set
        // both.
        glm::vec3 low(1e30f), high(-1e30f);
        for (const glm::vec3& v : filter->mesh->vertices) {
            const glm::vec3 p = glm::vec3(model * glm::vec4(v, 1.0f));
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
        const float area = (high.x - low.x) * (high.z - low.z);
        if (area > widest) {
            widest = area;
            best = renderer;
        }
    }
    return best;
}

Rgb Channels(const Color& color) {
    auto channel = [](float v) {
        // 0.5 becomes 127.5 and rounds to 128. Clamping first keeps an over-lit 1.3 at 255, where
        // the cast would wrap 332 to 76.
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return Rgb{channel(color.x), channel(color.y), channel(color.z)};
}

Rgb LitUpwardColor(const Color& color, const Lighting& light) { return LitColor(color, glm::vec3(0, 1, 0), light); }

Rgb LitColor(const Color& color, glm::vec3 normal, const Lighting& light) {
    // The direction is the way the light travels, so it is negated to point back at the light. A
    // surface turned away gets 0 here and keeps only the ambient part.
    const float diffuse = std::max(0.0f, glm::dot(glm::normalize(normal), -glm::normalize(light.direction)));
    const glm::vec3 lit = glm::vec3(color) * (light.ambient + light.color * diffuse);
    return Channels(Color(lit, 1.0f));
}

namespace {
bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
}  // namespace

bool ShowsOneOf(const RgbImage& image, glm::vec2 point, const std::vector<Rgb>& colors, int tolerance) {
    const int x = static_cast<int>(point.x), y = static_cast<int>(point.y);
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) return false;
    const Rgb shown = image.GetPixel(x, y);
    return std::any_of(colors.begin(), colors.end(), [&](const Rgb& c) { return Near(shown, c, tolerance); });
}

double ShareOfColor(const RgbImage& image, Rgb color, int tolerance) {
    if (image.Pixels().empty()) return 0.0;
    const auto count = std::count_if(image.Pixels().begin(), image.Pixels().end(),
                                     [&](const Rgb& p) { return Near(p, color, tolerance); });
    return static_cast<double>(count) / static_cast<double>(image.Pixels().size());
}

double ShareChanged(const RgbImage& a, const RgbImage& b, int tolerance) {
    // Frames of different sizes count as wholly changed, and so do empty ones, which also keeps a
    // zero out of the division below.
    if (a.Pixels().size() != b.Pixels().size() || a.Pixels().empty()) return 1.0;
    size_t changed = 0;
    for (size_t i = 0; i < a.Pixels().size(); ++i) changed += Near(a.Pixels()[i], b.Pixels()[i], tolerance) ? 0 : 1;
    return static_cast<double>(changed) / static_cast<double>(a.Pixels().size());
}

// Looks at a square of side 2 * radius + 1, not a disc: radius 2 covers 25 pixels. Only the
// channel sums are compared, so a change of hue at equal brightness does not count.
int PixelsLitUp(const RgbImage& before, const RgbImage& after, glm::ivec2 centre, int radius, int threshold) {
    int lit = 0;
    for (int y = centre.y - radius; y <= centre.y + radius; ++y) {
        for (int x = centre.x - radius; x <= centre.x + radius; ++x) {
            const Rgb a = before.GetPixel(x, y);
            const Rgb b = after.GetPixel(x, y);
            lit += (b.r + b.g + b.b) - (a.r + a.g + a.b) > threshold ? 1 : 0;
        }
    }
    return lit;
}

// Relies on the draw list being in drawing order, so that what follows an image lies over it.
// Images whose middle could rightly show something else are passed over before `checked` is
// raised, so `checked` minus `shown` is the number of failures.
HudCheck CheckUiImages(World& world, const RgbImage& frame, const GameObject* under) {
    HudCheck result;
    const std::vector<Graphic*> list = world.GetService<EventSystem>().DrawList();
    for (size_t i = 0; i < list.size(); ++i) {
        auto* image = dynamic_cast<Image*>(list[i]);
        if (!image || image->color.w < 0.99f) continue;
        if (image->sprite && !image->sprite->texture.empty()) continue;  // shows its picture, not its colour
        if (under && !image->transform().IsChildOf(under->transform())) continue;
        // A partly filled image may show nothing at its middle.
        if (image->type == ImageType::Filled && image->GetFillAmount() < 1.0f) continue;
        if (image->gameObject().GetComponentInParent<ScrollView>()) continue;  // may be scrolled out of view
        // A widget that cannot be used may be drawn in another tint than the image's own colour.
        if (auto* widget = image->GetComponent<Selectable>(); widget && !widget->IsInteractable()) continue;
        const Rect r = image->rectTransform().ScreenRect();
        const glm::vec2 middle = r.Center();
        if (r.width < 4 || r.height < 4 || middle.x < 0 || middle.y < 0 || middle.x >= frame.Width() ||
            middle.y >= frame.Height()) {
            continue;
        }
        // The search starts one past the image itself, whose own rectangle would otherwise count
        // as covering its middle.
        const bool covered = std::any_of(list.begin() + static_cast<long>(i) + 1, list.end(), [&](Graphic* g) {
            return g->rectTransform().ScreenRect().Contains(middle);
        });
        if (covered) continue;
        ++result.checked;
        const Rgb expected = Channels(image->color);
        if (Near(frame.GetPixel(static_cast<int>(middle.x), static_cast<int>(middle.y)), expected, 6)) {
            ++result.shown;
        } else if (result.firstMissing.empty()) {
            result.firstMissing = image->gameObject().GetName();
        }
    }
    return result;
}

}  // namespace client_test
