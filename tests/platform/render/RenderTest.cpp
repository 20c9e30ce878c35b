/*
 * Checks the render services through their public state: pixels and PNG bytes, a frame read on
 * demand, quality and scale settings, camera projection, shared materials, mesh normals and the
 * life of a particle system. The round-trip test passes a frame through Screen, ReadPixels and
 * EncodeToPng, then decodes it in two ways. Refused images are judged by the return value together
 * with the number of errors logged.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/RgbImage.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using ::testing::ElementsAre;
using test_support::HasLogContaining;

namespace {

class RenderTest : public test_support::WorldFixture {};

// Decodes PNG bytes with libpng alone, top row first, as any image viewer shows them.
std::vector<Rgb> DecodeTopRowFirst(const std::vector<uint8_t>& bytes, int& width, int& height) {
    png_image image;
    // libpng's simplified API wants the struct cleared and the version set before the first read
    // call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which uses it. That size is in bytes, and dividing by 3 counts on Rgb being
    // three packed bytes: 4 x 2 pixels are 24 bytes, so 8 elements.
    image.format = PNG_FORMAT_RGB;
    std::vector<Rgb> pixels(PNG_IMAGE_SIZE(image) / 3);
    // A row stride of 0 means tightly packed rows, top row first. On failure the result is empty
    // and width and height stay as they were.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

// RgbImage keeps the bottom row first and PNG the top row first, so the encoder has to flip. Our
// own decoder alone could not show a missing flip, because two missing flips cancel out; hence the
// separate decoding with libpng.
TEST_F(RenderTest, ScreenReadBackEncodesToAnUprightPng) {
    Screen& screen = world.GetService<Screen>();
    ASSERT_TRUE(screen.SetResolution(4, 2));
    RgbImage frame(4, 2);
    for (int x = 0; x < 4; ++x) {
        frame.SetPixel(x, 0, Rgb{static_cast<uint8_t>(10 * x), 0, 200});    // bottom row
        frame.SetPixel(x, 1, Rgb{255, static_cast<uint8_t>(50 * x), 0});  // top row
    }
    ASSERT_TRUE(screen.SetFrameBuffer(frame));

    RgbImage shot(screen.Width(), screen.Height());
    ASSERT_TRUE(shot.ReadPixels(screen, 0, 0, screen.Width(), screen.Height(), 0, 0, log()));
    const std::vector<uint8_t> png = shot.EncodeToPng(log());
    ASSERT_FALSE(png.empty());

    int width = 0, height = 0;
    const std::vector<Rgb> rows = DecodeTopRowFirst(png, width, height);
    ASSERT_EQ(width, 4);
    ASSERT_EQ(height, 2);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(rows[static_cast<size_t>(x)], (Rgb{255, static_cast<uint8_t>(50 * x), 0})) << x;      // first row: the top
        EXPECT_EQ(rows[static_cast<size_t>(4 + x)], (Rgb{static_cast<uint8_t>(10 * x), 0, 200})) << x;  // second: the bottom
    }
    // Our own decoder reads it back to the same texture.
    const auto back = RgbImage::DecodePng(png, log());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Pixels(), frame.Pixels());
}

TEST_F(RenderTest, BadReadBacksAndBadPngsAreRefused) {
    Screen& screen = world.GetService<Screen>();
    screen.SetResolution(4, 2);
    RgbImage small(2, 2);
    EXPECT_FALSE(small.ReadPixels(screen, 0, 0, 4, 2, 0, 0, log()));  // does not fit the texture
    EXPECT_FALSE(small.ReadPixels(screen, 3, 0, 2, 2, 0, 0, log()));  // leaves the screen
    EXPECT_FALSE(screen.SetFrameBuffer(RgbImage(3, 3)));
    EXPECT_FALSE(screen.SetResolution(0, 10));
    EXPECT_TRUE(RgbImage().EncodeToPng(log()).empty());
    EXPECT_FALSE(RgbImage::DecodePng({}, log()).has_value());
    EXPECT_FALSE(RgbImage::DecodePng({0x89, 'P', 'N', 'G', 1, 2, 3}, log()).has_value());
    // One error for each of the seven refusals above, so none is silent and none is logged twice.
    EXPECT_EQ(log().Count(LogLevel::Error), 7u);
}

TEST_F(RenderTest, AKeptFrameIsReadOnceWhenFirstAskedFor) {
    Screen& screen = world.GetService<Screen>();
    screen.SetResolution(4, 2);
    int reads = 0;
    RgbImage drawn(4, 2);
    drawn.Fill(Rgb{9, 8, 7});
    // Installing a reader does not run it; the first FrameBuffer call does, and the result serves
    // later calls.
    screen.SetFrameReader([&] {
        ++reads;
        return drawn;
    });
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(screen.FrameBuffer().GetPixel(3, 1), (Rgb{9, 8, 7}));
    EXPECT_EQ(screen.FrameBuffer().GetPixel(0, 0), (Rgb{9, 8, 7}));
    EXPECT_EQ(reads, 1);

    // A frame read at the wrong size leaves a black screen of the right size, with an error.
    screen.SetFrameReader([] { return RgbImage(3, 3); });
    EXPECT_EQ(screen.FrameBuffer().Width(), 4);
    EXPECT_EQ(screen.FrameBuffer().GetPixel(0, 0), Rgb{});
    // Two calls to FrameBuffer gave one error, so the black replacement is kept as well and the
    // reader is not tried again.
    EXPECT_EQ(log().Count(LogLevel::Error), 1u);

    // A new size or a handed-over frame replaces a kept one unread.
    screen.SetFrameReader([&] { return ++reads, drawn; });
    screen.SetResolution(2, 2);
    EXPECT_EQ(screen.FrameBuffer().GetPixel(0, 0), Rgb{});
    screen.SetFrameReader([&] { return ++reads, drawn; });
    RgbImage handed(2, 2);
    handed.Fill(Rgb{1, 2, 3});
    EXPECT_TRUE(screen.SetFrameBuffer(handed));
    EXPECT_EQ(screen.FrameBuffer().GetPixel(1, 1), (Rgb{1, 2, 3}));
    // The last two readers were dropped without running, or they would have raised the count.
    EXPECT_EQ(reads, 1);
}

TEST_F(RenderTest, QualityLevelsVSyncAndRenderScale) {
    QualitySettings& quality = world.GetService<QualitySettings>();
    std::vector<int> changes;
    quality.QualityChanged().Add([&](int level) { changes.push_back(level); });
    EXPECT_THAT(quality.Names(), ElementsAre("Low", "Medium", "High"));
    EXPECT_TRUE(quality.SetQualityLevel(0, true));
    EXPECT_TRUE(quality.LastChangeAppliedExpensive());
    EXPECT_TRUE(quality.SetQualityLevel(1, false));
    EXPECT_FALSE(quality.LastChangeAppliedExpensive());
    // With three names, 0 to 2 are valid. Refused levels leave the current one in place and raise
    // no event, so the listener has seen just 0 and 1.
    for (int bad : {-1, 3}) {
        EXPECT_FALSE(quality.SetQualityLevel(bad));
        EXPECT_THAT(log(), HasLogContaining(LogLevel::Warning, "Quality level " + std::to_string(bad) + " is out of range"));
    }
    EXPECT_EQ(quality.GetQualityLevel(), 1);
    EXPECT_THAT(changes, ElementsAre(0, 1));

    EXPECT_TRUE(quality.SetVSyncCount(1));
    EXPECT_FALSE(quality.SetVSyncCount(9));
    quality.SetTargetFrameRate(60);
    EXPECT_EQ(quality.VSyncCount(), 1);
    EXPECT_EQ(quality.TargetFrameRate(), 60);

    RenderPipeline& pipeline = world.GetService<RenderPipeline>();
    pipeline.SetRenderScale(0.5f);
    EXPECT_FLOAT_EQ(pipeline.RenderScale(), 0.5f);
    // A scale that is too large is clamped, here to 2, while the bad VSync count above is refused
    // and the old value stays.
    pipeline.SetRenderScale(5.0f);
    EXPECT_FLOAT_EQ(pipeline.RenderScale(), 2.0f);
}

TEST_F(RenderTest, MainCameraForwardAndTheScreenCentreRay) {
    world.GetService<Screen>().SetResolution(800, 600);
    world.CreateGameObject("Other")->AddComponent<Camera>();  // not tagged: never the main camera
    auto* go = world.CreateGameObject("Main Camera");
    go->SetTag("MainCamera");
    auto* camera = go->AddComponent<Camera>();
    go->transform().SetPosition({1, 2, 3});
    go->transform().SetEulerAngles({0, 90, 0});  // looking along +x
    // Main needs both the tag and an enabled camera, so the untagged one does not step in when
    // this one is switched off below.
    ASSERT_EQ(Camera::Main(), camera);

    const Ray centre = camera->ScreenPointToRay({400, 300, 0});
    EXPECT_NEAR(centre.direction.x, 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(centre.direction - camera->Forward()), 0.0f, 1e-5f);
    // The point lies 10 units ahead on the view axis, so it lands at the centre of 800 x 600, and
    // z carries the depth in world units and not a value from 0 to 1.
    const glm::vec3 ahead = camera->WorldToScreenPoint({11, 2, 3});
    EXPECT_NEAR(ahead.x, 400.0f, 1e-3f);
    EXPECT_NEAR(ahead.y, 300.0f, 1e-3f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
    // A point up the screen is above the view direction.
    EXPECT_GT(camera->ScreenPointToRay({400, 600, 0}).direction.y, 0.0f);

    camera->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(RenderTest, MaterialsAreComparedByIdentityAndReplaced) {
    auto red = Material::Create("Red", Color(1, 0, 0, 1));
    auto sameLooking = Material::Create("Red", Color(1, 0, 0, 1));
    auto tint = Material::Create("Ghost");
    auto* renderer = world.CreateGameObject("Skin")->AddComponent<SkinnedMeshRenderer>();
    renderer->SetMaterials({red, red});
    EXPECT_EQ(renderer->GetMaterial(), red);
    EXPECT_NE(renderer->GetMaterial(), sameLooking);
    // The number of slots stays: two materials before, two references to the same tint after.
    renderer->ReplaceAllMaterials(tint);
    EXPECT_THAT(renderer->GetMaterials(), ElementsAre(tint, tint));
}

TEST(MeshTest, NormalsFaceOutOfEachTriangleAndBadIndexesAddNothing) {
    Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {5, 5, 5}};
    mesh.triangles = {0, 1, 2, 0, 1, 9};  // the second triangle names a vertex that does not exist
    // Index 9 is past the four vertices, so the second triangle adds nothing. For the first,
    // cross((0, 0, 1), (1, 0, 0)) = (0, 1, 0).
    mesh.RecalculateNormals();
    ASSERT_EQ(mesh.normals.size(), 4u);
    EXPECT_EQ(mesh.normals[0], glm::vec3(0, 1, 0));  // cross(b - a, c - a)
    EXPECT_EQ(mesh.normals[2], glm::vec3(0, 1, 0));
    EXPECT_EQ(mesh.normals[3], glm::vec3(0, 1, 0));  // unused vertex: a default up normal
}

TEST_F(RenderTest, ParticleSystemPlaysForItsDurationStopsAndClears) {
    auto* go = world.CreateGameObject("Muzzle");
    go->SetActive(false);  // authored before it wakes, as a template would
    auto* fx = go->AddComponent<ParticleSystem>();
    // Set while the object is inactive, because activation is what wakes the system; with
    // playOnAwake still on, it would start there.
    fx->playOnAwake = false;
    fx->loop = false;
    fx->duration = 0.5f;
    fx->startLifetime = 0.25f;
    fx->emissionRate = 64.0f;
    go->SetActive(true);
    Step();
    EXPECT_FALSE(fx->IsPlaying());

    // Emission ends at 0.5 s, and a particle born just before that lives another 0.25 s, so the
    // system counts as playing until about 0.75 s.
    fx->Play();
    StepSeconds(0.25);
    EXPECT_TRUE(fx->IsEmitting());
    EXPECT_GT(fx->ParticleCount(), 0);
    StepSeconds(0.25);
    EXPECT_FALSE(fx->IsEmitting());  // the duration is over
    EXPECT_TRUE(fx->IsPlaying());    // but particles still live
    StepSeconds(0.25);
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_EQ(fx->ParticleCount(), 0);

    fx->loop = true;
    fx->Play();
    StepSeconds(1.0);
    EXPECT_TRUE(fx->IsEmitting());
    // A plain Stop ends emission and lets living particles run out, so IsPlaying holds until Clear
    // removes them.
    fx->Stop();
    EXPECT_TRUE(fx->IsPlaying());
    fx->Clear();
    EXPECT_FALSE(fx->IsPlaying());

    // Children stop with their parent; a deactivated system is cleared.
    auto* sparks = world.CreateGameObject("Sparks", &go->transform());
    sparks->SetActive(false);
    auto* child = sparks->AddComponent<ParticleSystem>();
    child->playOnAwake = false;
    sparks->SetActive(true);
    EXPECT_FALSE(child->IsPlaying());
    // Play and Stop reach systems on child objects too; ClearParticles also removes what is alive,
    // so IsPlaying turns false at once.
    fx->Play();
    EXPECT_TRUE(child->IsPlaying());
    fx->Stop(true, ParticleStop::ClearParticles);
    EXPECT_FALSE(child->IsPlaying());
    fx->Play();
    Step();
    go->SetActive(false);
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_EQ(fx->ParticleCount(), 0);
}

}  // namespace
