#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CameraRigFixture.h"
#include "platform/physics/Physics.h"
#include "support/LogMatchers.h"

using namespace platform;
using test_support::HasLogContaining;

namespace {

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

size_t ErrorsContaining(const Log& log, const std::string& part) {
    size_t n = 0;
    for (const LogEntry& e : log.Entries())
        n += e.level == LogLevel::Error && e.text.find(part) != std::string::npos;
    return n;
}

class MyCameraTest : public camera_test::CameraRigFixture {
protected:
    MyCameraTest() { rig->enableMobileInputs = false; }
    void Mouse(float x, float y) {
        input().SetAxis("Mouse X", x);
        input().SetAxis("Mouse Y", y);
    }
};

TEST_F(MyCameraTest, OrbitsAtItsInitialOffsetAndLooksAtTheCharacter) {
    Place({0, 1, 0}, {0, 0, -7});
    EXPECT_EQ(rig->initialOffset, glm::vec3(0, 0, -7));

    Mouse(11.25f, -5.0f);  // yaw +90, pitch +40
    Step();
    EXPECT_FLOAT_EQ(rig->yAxis, 90.0f);
    EXPECT_FLOAT_EQ(rig->xAxis, 40.0f);
    // The rotation trails the input.
    EXPECT_GT(rig->targetRotation.y, 0.0f);
    EXPECT_LT(rig->targetRotation.y, 90.0f);
    EXPECT_LT(LookError(), 0.01f);

    StepSeconds(2);
    ExpectNear(rig->targetRotation, {40, 90, 0});
    // Pitch lifts the offset behind the character, then yaw turns it: from behind (-z) to the left (-x).
    const float lift = glm::radians(40.0f);
    ExpectNear(camera->transform().GetPosition(), {-7 * std::cos(lift), 1 + 7 * std::sin(lift), 0});
    EXPECT_NEAR(Distance(), 7.0f, 1e-3f);  // nothing in the way: longer than the pull-in limit
    EXPECT_LT(LookError(), 0.01f);
}

TEST_F(MyCameraTest, TouchInputTurnsTheCameraOnlyWhenAsked) {
    Place({0, 0, 0}, {0, 2, -5});
    input().SetTouch(0, {100, 300});
    Step();
    input().SetTouch(0, {101, 300});
    Mouse(1, 0);
    Step();
    EXPECT_FLOAT_EQ(rig->yAxis, 8.0f);  // the mouse axis counted, not the drag

    rig->enableMobileInputs = true;
    input().SetTouch(0, {103, 300});
    Mouse(1, 0);
    Step();
    EXPECT_FLOAT_EQ(rig->yAxis, 24.0f);  // the drag counted, not the mouse axis
}

// Something that moves the character during the frame's updates, made after the camera.
struct Mover : Component {
    explicit Mover(Transform* t) : target(t) {}
    Transform* target;
    void Update() override { target->Translate({0.5f, 0, 0}, Space::World); }
};

TEST_F(MyCameraTest, MovesAfterTheFramesUpdates) {
    Place({0, 0, 0}, {0, 2, -5});
    world.CreateGameObject("Mover")->AddComponent<Mover>(&character->transform());
    Step();
    EXPECT_EQ(rig->desiredPosition, character->transform().GetPosition() + glm::vec3(0, 2, -5));
    EXPECT_LT(LookError(), 0.01f);  // at the character where it stands now, not where it stood
    StepSeconds(1);
    EXPECT_EQ(rig->desiredPosition, glm::vec3(32.5f, 2, -5));
}

TEST_F(MyCameraTest, BadSetUpIsReportedOnceAndMovesNothing) {
    Place({0, 0, 0}, {0, 2, -5});
    // Touch input with no touch field: no turn (the mouse does not stand in), but it still follows.
    rig->enableMobileInputs = true;
    rig->touchField = nullptr;
    // A camera with no target at all.
    GameObject* lone = world.CreateGameObject("LoneCamera");
    lone->transform().SetPosition({1, 2, 3});
    lone->AddComponent<MyCamera>();

    Mouse(3, 3);
    character->transform().SetPosition({3, 0, 0});
    StepSeconds(1);
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "MyCamera on \"LoneCamera\" has no target"));
    EXPECT_EQ(lone->transform().GetPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(rig->yAxis, 0.0f);
    EXPECT_EQ(rig->xAxis, 0.0f);
    EXPECT_NEAR(camera->transform().GetPosition().x, 3.0f, 1e-3f);
    EXPECT_EQ(ErrorsContaining(log(), "has no touch field"), 1u);

    // The character destroyed under it.
    world.DestroyImmediate(character);
    const glm::vec3 before = camera->transform().GetPosition();
    Step(3);
    EXPECT_EQ(camera->transform().GetPosition(), before);
    EXPECT_EQ(ErrorsContaining(log(), "lost its target"), 1u);
}

// ---- walls ----

struct WallCase {
    const char* name;
    float offsetBehind;  // the camera starts this far behind the character
    float mouseY;        // one frame of pitch input (2.75 is -22 degrees)
    glm::vec3 obstacleCenter;
    glm::vec3 obstacleSize;
    int obstacleLayer;
    glm::vec3 settled;
};

void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }

class WallTest : public camera_test::CameraRigFixture, public ::testing::WithParamInterface<WallCase> {};

TEST_P(WallTest, SettlesInFrontOfWhatStandsInTheWay) {
    const WallCase& c = GetParam();
    GameObject* obstacle = world.CreateGameObject("Obstacle");
    obstacle->SetLayer(c.obstacleLayer);
    obstacle->transform().SetPosition(c.obstacleCenter);
    obstacle->AddComponent<BoxCollider>(c.obstacleSize);
    rig->enableMobileInputs = false;
    rig->collisionMask = ~(1u << 8);

    Place({0, 1, 0}, {0, 0, -c.offsetBehind});
    input().SetAxis("Mouse Y", c.mouseY);
    StepSeconds(2);
    ExpectNear(camera->transform().GetPosition(), c.settled);
    EXPECT_LE(Distance(), std::max(c.offsetBehind, rig->maxDistance) + 1e-4f);
    EXPECT_LT(LookError(), 0.01f);
}

const float kFloorRun =
    1.0f / std::tan(glm::radians(22.0f));  // how far back a -22 degree ray meets y = 0 from y = 1

INSTANTIATE_TEST_SUITE_P(
    Walls, WallTest,
    ::testing::Values(
        // The wall's face at 3.5 behind: 0.1 in front of it on the character's side.
        WallCase{"WallBetween", 7, 0, {0, 1, -4}, {10, 10, 1}, 0, {0, 1, -3.4f}},
        // Hit at 8 behind: 7.9 is beyond the limit of 6, so the camera comes in to 6.
        WallCase{"FarWallPullsInToTheLimit", 10, 0, {0, 1, -8.5f}, {10, 10, 1}, 0, {0, 1, -6}},
        WallCase{"WallBeyondTheOffset", 7, 0, {0, 1, -8.5f}, {10, 10, 1}, 0, {0, 1, -7}},
        WallCase{"WallOutsideTheMask", 7, 0, {0, 1, -4}, {10, 10, 1}, 8, {0, 1, -7}},
        // Looking up from low down, the floor is hit on a slant: the clearance is along its normal.
        WallCase{"FloorUnderALowCamera", 7, 2.75f, {0, -0.5f, 0}, {40, 1, 40}, 0, {0, 0.1f, -kFloorRun}}),
    [](const ::testing::TestParamInfo<WallCase>& info) { return std::string(info.param.name); });

}  // namespace
