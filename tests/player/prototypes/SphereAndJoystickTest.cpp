/*
 * Checks a generated sphere mesh and an on-screen joystick, each built from components in a small
 * world. The sphere tests call OnValidate directly and inspect the mesh left in the filter,
 * including what happens to it when the settings are refused. The joystick test builds a canvas
 * with known pixel sizes, sends pointer events through the input service and steps the world, so
 * that the stick's position and the reported input can be computed by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"
#include "player/prototypes/ManageJoystick.h"
#include "player/prototypes/SphereGenerator.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::HasLogContaining;
using test_support::HasLogEntry;

namespace {

class SphereGeneratorTest : public test_support::WorldFixture {
protected:
    SphereGeneratorTest() {
        GameObject* ball = world.CreateGameObject("Ball");
        filter = ball->AddComponent<MeshFilter>();
        generator = ball->AddComponent<SphereGenerator>();
    }
    MeshFilter* filter = nullptr;
    SphereGenerator* generator = nullptr;
};

TEST_F(SphereGeneratorTest, BuildsLatitudeLongitudeRowsFromPoleToPole) {
    struct Case {
        int subdivisions;
        size_t vertices;
        size_t indices;
    };
    // With n = 2 * subdivisions there are (n + 1)^2 vertices and 6 * n^2 indices: 1 gives 3 * 3 =
    // 9 and 6 * 4 = 24, 3 gives 7 * 7 = 49 and 6 * 36 = 216.
    for (const Case c : {Case{1, 9, 24}, Case{3, 49, 216}}) {
        generator->subdivisions = c.subdivisions;
        generator->OnValidate();
        // An assertion that ends the test, because the mesh is dereferenced on the next line.
        ASSERT_TRUE(filter->mesh) << c.subdivisions;
        const Mesh& mesh = *filter->mesh;
        EXPECT_EQ(mesh.vertices.size(), c.vertices);
        EXPECT_EQ(mesh.uv.size(), c.vertices);
        EXPECT_EQ(mesh.normals.size(), c.vertices);
        EXPECT_EQ(mesh.triangles.size(), c.indices);

        const int n = 2 * c.subdivisions;
        // A row has one vertex more than it has quads, since its first and last columns share a
        // position but need different texture coordinates.
        const int row = n + 1;
        // The whole first and last rows collapse into a single point each, one vertex per column.
        for (int col = 0; col <= n; ++col) {
            EXPECT_NEAR(Distance(mesh.vertices[col], glm::vec3(0, 1, 0)), 0.0f, 1e-6f) << "top pole";
            EXPECT_NEAR(Distance(mesh.vertices[n * row + col], glm::vec3(0, -1, 0)), 0.0f, 1e-6f) << "bottom pole";
        }
        for (int r = 0; r <= n; ++r) {
            EXPECT_NEAR(Distance(mesh.vertices[r * row], mesh.vertices[r * row + n]), 0.0f, 1e-5f) << "seam";
        }
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            EXPECT_NEAR(Magnitude(mesh.vertices[i]), 1.0f, 1e-5f);
            EXPECT_NEAR(Magnitude(mesh.normals[i]), 1.0f, 1e-5f);
        }
        // Row 1 column 1 sits at theta = pi / n, phi = 2 pi / n, with texture coordinate (1/n, 1/n).
        const float theta = kPi / n, phi = 2 * kPi / n;
        // For one subdivision n is 2, so theta is pi/2 and phi is pi: the vertex lies at (-1, 0,
        // 0) with texture coordinate (0.5, 0.5).
        EXPECT_NEAR(Distance(mesh.vertices[row + 1],
                             glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi))),
                    0.0f, 1e-5f);
        EXPECT_EQ(mesh.uv[row + 1], glm::vec2(1.0f / n, 1.0f / n));
        // Pins the winding order, which decides the side a triangle faces. For n = 2 the indices
        // are 0, 3, 1 and 1, 3, 4; the first triangle has no area here, as vertices 0 and 1 both
        // lie on the pole.
        const std::vector<int> firstQuad(mesh.triangles.begin(), mesh.triangles.begin() + 6);
        EXPECT_EQ(firstQuad, (std::vector<int>{0, row, 1, 1, row, row + 1}));
    }
}

TEST_F(SphereGeneratorTest, RefusesFewerThanOneSubdivisionAndNeedsAMeshHolder) {
    generator->OnValidate();
    // Keeps the mesh from the valid settings, so the refusal can be shown to leave that very
    // object in place and not an equal copy.
    const std::shared_ptr<Mesh> built = filter->mesh;
    generator->subdivisions = 0;
    generator->OnValidate();
    EXPECT_EQ(filter->mesh, built);
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Warning, "needs at least 1 subdivision, not 0"));

    // This object has no MeshFilter, so the generator must report the problem by the object's name
    // instead of building anything.
    auto* bare = world.CreateGameObject("Bare")->AddComponent<SphereGenerator>();
    bare->OnValidate();
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Error, "SphereGenerator on \"Bare\" has no mesh filter to fill."));
}

// A 150 x 90 background centred at (200, 200) on an 800 x 600 screen, the stick its first child.
class ManageJoystickTest : public test_support::WorldFixture {
protected:
    ManageJoystickTest() {
        // A fixed resolution keeps the pointer positions in the test comparable with the layout
        // numbers.
        world.GetService<Screen>().SetResolution(800, 600);
        world.GetService<EventSystem>();
        GameObject* canvasObject = world.CreateGameObject("Canvas");
        canvasObject->AddComponent<UiRect>();
        canvasObject->AddComponent<Canvas>();
        GameObject* background = world.CreateGameObject("JoystickBg", &canvasObject->transform());
        UiRect& rect = *background->AddComponent<UiRect>();
        // With both anchors at the parent's corner the background does not stretch, and its
        // position is counted from that corner.
        rect.anchorMin = rect.anchorMax = glm::vec2(0);
        rect.anchoredPosition = glm::vec2(200, 200);
        rect.size = glm::vec2(150, 90);
        background->AddComponent<Image>();
        GameObject* stickObject = world.CreateGameObject("Stick", &background->transform());
        stick = stickObject->AddComponent<UiRect>();
        stick->size = glm::vec2(40, 40);
        // The stick lies over the background and would otherwise be a raycast target itself; a
        // touch on it has to reach the background, which carries the joystick.
        stickObject->AddComponent<Image>()->raycastTarget = false;
        // Added once the background has its image and its first child, then given a frame before
        // the test touches it.
        joystick = background->AddComponent<ManageJoystick>();
        Step();
    }
    Input& input() { return world.GetService<Input>(); }

    UiRect* stick = nullptr;
    ManageJoystick* joystick = nullptr;
};

TEST_F(ManageJoystickTest, FollowsTheFingerAsAShareOfTheBackgroundAndFallsBackToTheAxesWhenReleased) {
    // The finger is (30, 18) from the centre; divided by the size (150, 90) this is 0.2 on both
    // axes. The stick moves by a third of the size times that share: 0.2 * 50 = 10 and 0.2 * 30 =
    // 6.
    input().PointerDown(0, {230, 218});
    Step();
    EXPECT_NEAR(joystick->PosInput().x, 0.2f, 1e-5f);
    EXPECT_NEAR(joystick->PosInput().y, 0.2f, 1e-5f);
    EXPECT_NEAR(stick->anchoredPosition.x, 10, 1e-4f);
    EXPECT_NEAR(stick->anchoredPosition.y, 6, 1e-4f);

    // An offset of 500 over a width of 150 gives about 3.3, which is cut back to length 1.
    input().PointerMove(0, {700, 200});  // far outside to the right
    Step();
    EXPECT_NEAR(Magnitude(joystick->PosInput()), 1.0f, 1e-5f);
    EXPECT_NEAR(joystick->inputHorizontal(), 1.0f, 1e-5f);
    EXPECT_NEAR(stick->anchoredPosition.x, 50, 1e-4f);  // a third of the width
    EXPECT_NEAR(stick->anchoredPosition.y, 0, 1e-4f);

    // The axis is set before the release, so the value can be seen to take over once the finger is
    // gone, while the joystick's own input returns to zero.
    input().SetAxis("Horizontal", -1);
    input().PointerUp(0, {700, 200});
    StepSeconds(1);
    EXPECT_EQ(joystick->PosInput(), glm::vec2(0));
    EXPECT_EQ(stick->anchoredPosition, glm::vec2(0));
    EXPECT_FLOAT_EQ(joystick->inputHorizontal(), -1.0f);
    EXPECT_FLOAT_EQ(joystick->inputVertical(), 0.0f);
}

}  // namespace
