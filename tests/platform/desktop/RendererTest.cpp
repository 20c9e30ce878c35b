#include <gtest/gtest.h>

#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/desktop/GlRenderer.h"
#include "platform/desktop/Window.h"
#include "platform/math/Quaternion.h"
#include "platform/render/PrimitiveMeshes.h"

using namespace platform;

namespace {

TEST(PrimitiveMeshTest, EveryShapeHasUnitNormalsAndValidIndices) {
    for (PrimitiveType type : {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule,
                               PrimitiveType::Cylinder, PrimitiveType::Plane}) {
        const Mesh& mesh = *PrimitiveMesh(type);
        ASSERT_EQ(mesh.vertices.size(), mesh.normals.size());
        ASSERT_EQ(mesh.triangles.size() % 3, 0u);
        for (int index : mesh.triangles) ASSERT_LT(static_cast<size_t>(index), mesh.vertices.size());
        for (const glm::vec3& n : mesh.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
    }
    // Engine-sized shapes: the capsule is 2 high and 1 wide.
    const Mesh& capsule = *PrimitiveMesh(PrimitiveType::Capsule);
    float top = -10, side = 0;
    for (const glm::vec3& p : capsule.vertices) {
        top = std::max(top, p.y);
        side = std::max(side, p.x);
    }
    EXPECT_NEAR(top, 1.0f, 1e-4f);
    EXPECT_NEAR(side, 0.5f, 1e-2f);
}

TEST(ViewMatrixTest, FollowsTheGameAxes) {
    CameraView camera;
    camera.position = {0, 0, -5};
    // Looking along +z, a point ahead is in front (negative eye z) and +x is on the right.
    glm::vec4 ahead = GlRenderer::ViewMatrix(camera) * glm::vec4(1, 0, 0, 1);
    EXPECT_GT(ahead.x, 0.0f);
    EXPECT_LT(ahead.z, 0.0f);
    camera.rotation = Euler(0, 90, 0);  // now looking along +x
    glm::vec4 right = GlRenderer::ViewMatrix(camera) * glm::vec4(5, 0, -5, 1);
    EXPECT_NEAR(right.z, -5.0f, 1e-4f);
}

// A 64 x 64 window with the renderer on its context. Needs a display (the test script runs the suites
// under a virtual X server).
class RendererTest : public ::testing::Test {
protected:
    RendererTest() { log.SetOutputEnabled(false); }
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        ASSERT_TRUE(window.Open("renderer test", 64, 64, false))
            << (log.Entries().empty() ? "" : log.Entries()[0].text);
        ASSERT_TRUE(renderer.Initialize());
    }

#if defined(__SANITIZE_ADDRESS__)
    // The GL driver keeps allocations of its own until the process ends; they are not ours to check.
    __lsan::ScopedDisabler driverAllocations;
#endif
    Log log;
    Window window{log};
    GlRenderer renderer{log};
};

TEST_F(RendererTest, DrawsLitShapesAndOutlinesIntoTheFramebuffer) {
    CameraView camera;
    camera.position = {0, 0, -3};
    camera.clearColor = {0, 0, 1, 1};
    Lighting light;
    light.direction = {0, 0, 1};  // from behind the camera, straight at the box
    light.ambient = {0, 0, 0};
    light.color = {1, 1, 1};
    DrawItem box;
    box.mesh = PrimitiveMesh(PrimitiveType::Box);
    box.color = {1, 0, 0, 1};
    box.outline = true;
    box.outlineColor = {0, 1, 0, 1};
    box.outlineWidth = 0.1f;
    renderer.Render(camera, light, {box}, {}, 64, 64);
    RgbImage frame = renderer.ReadFrame(64, 64);
    ASSERT_EQ(frame.Width(), 64);
    EXPECT_GT(frame.GetPixel(32, 32).r, 200) << "the lit red face in the middle";
    EXPECT_LT(frame.GetPixel(32, 32).b, 40);
    EXPECT_GT(frame.GetPixel(1, 1).b, 200) << "clear colour in the corner";
    // Walking right from the centre crosses red, then the green outline, then the background.
    bool sawOutline = false;
    for (int x = 32; x < 64; ++x) {
        const Rgb p = frame.GetPixel(x, 32);
        sawOutline = sawOutline || (p.g > 200 && p.r < 60);
    }
    EXPECT_TRUE(sawOutline);

    // At half the render scale the same picture is drawn coarser and stretched over the frame.
    renderer.Render(camera, light, {box}, {}, 64, 64, 0.5f);
    RgbImage half = renderer.ReadFrame(64, 64);
    EXPECT_GT(half.GetPixel(32, 32).r, 200);
    EXPECT_GT(half.GetPixel(1, 1).b, 200);
}

// Back faces are culled: a shape wound the wrong way would show its far inside, facing away from the
// light, and come out dark.
TEST_F(RendererTest, EveryShapeShowsItsLitOutsideFacingTheCamera) {
    CameraView camera;
    camera.position = {0, 4, -4};
    camera.rotation = Euler(45, 0, 0);  // looking down at the origin, so a plane shows its top
    Lighting light;
    light.direction = camera.rotation * glm::vec3(0, 0, 1);  // along the view
    light.ambient = {0, 0, 0};
    light.color = {1, 1, 1};
    for (PrimitiveType type : {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule,
                               PrimitiveType::Cylinder, PrimitiveType::Plane}) {
        DrawItem item;
        item.mesh = PrimitiveMesh(type);
        item.model = glm::scale(glm::mat4(1.0f), glm::vec3(type == PrimitiveType::Plane ? 0.1f : 1.0f));
        item.color = {1, 0, 0, 1};
        renderer.Render(camera, light, {item}, {}, 64, 64);
        const Rgb middle = renderer.ReadFrame(64, 64).GetPixel(32, 32);
        EXPECT_GT(middle.r, 120) << "shape " << static_cast<int>(type);
    }
}

// Particles face the camera, blend by alpha or add their light, fade to their rims, and hide behind
// what stands before them without hiding anything themselves.
TEST_F(RendererTest, DrawsParticlesAsSoftQuadsFacingTheCameraBehindCloserShapes) {
    CameraView camera;
    camera.position = {0, 0, -3};
    camera.clearColor = {0.2f, 0.2f, 0.2f, 1};
    Lighting light;

    ParticleQuads particles;
    particles.additive.push_back(ParticleQuad{{-0.6f, 0, 0}, 1.0f, {1, 0, 0, 1}});
    particles.alpha.push_back(ParticleQuad{{0.6f, 0, 0}, 1.0f, {0, 0, 1, 1}});
    renderer.Render(camera, light, {}, particles, 64, 64);
    RgbImage frame = renderer.ReadFrame(64, 64);
    const Rgb added = frame.GetPixel(21, 32);    // the glow's middle, left of the centre
    const Rgb blended = frame.GetPixel(43, 32);  // the blue one's middle
    EXPECT_GT(added.r, 240) << "red light added to the grey";
    EXPECT_GT(added.g, 40) << "the grey still under it";
    EXPECT_GT(blended.b, 220);
    EXPECT_LT(blended.r, 20) << "the blue covers the grey";
    EXPECT_LT(frame.GetPixel(32, 32).r, 60) << "between them only the background";
    const Rgb rim = frame.GetPixel(21, 40);
    EXPECT_LT(rim.r, added.r) << "fading toward the rim";

    // A box in front hides the glow; the glow behind leaves no hole in it.
    DrawItem box;
    box.mesh = PrimitiveMesh(PrimitiveType::Box);
    box.model = glm::translate(glm::mat4(1.0f), glm::vec3(-0.6f, 0, -1.0f)) *
                glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    box.color = {0, 1, 0, 1};
    renderer.Render(camera, light, {box}, particles, 64, 64);
    const Rgb hidden = renderer.ReadFrame(64, 64).GetPixel(21, 32);
    EXPECT_LT(hidden.r, 40);
    EXPECT_GT(hidden.g, 60);
}

}  // namespace
