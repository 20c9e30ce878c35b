/*
 * Feeds keys, buttons, axes, touches and pointers into the Input service and checks what game code
 * reads back. Fed values are collected between frames and take effect in the input step of the
 * next Step(), so nearly every check follows the pattern of feed, step, read. Down and up edges
 * and per-frame deltas last a single frame, while held keys and axes keep their state until fed
 * again. The last test follows axis values on through InputActions to a component method
 * registered by name.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/InputActions.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using ::testing::ElementsAre;
using test_support::HasLogEntry;

namespace {

class InputTest : public test_support::WorldFixture {
protected:
    Input& input() { return world.GetService<Input>(); }
};

TEST_F(InputTest, KeyWentDownHoldsForExactlyOneFrame) {
    input().PressKey(KeyCode::E);
    Step();
    EXPECT_TRUE(input().GetKeyDown(KeyCode::E));
    EXPECT_TRUE(input().GetKey(KeyCode::E));
    Step();
    EXPECT_FALSE(input().GetKeyDown(KeyCode::E));
    EXPECT_TRUE(input().GetKey(KeyCode::E));
    input().ReleaseKey(KeyCode::E);
    Step();
    EXPECT_TRUE(input().GetKeyUp(KeyCode::E));
    EXPECT_FALSE(input().GetKey(KeyCode::E));

    // A tap shorter than a frame is still seen going down (and up) in that frame.
    input().PressKey(KeyCode::G);
    input().ReleaseKey(KeyCode::G);
    Step();
    EXPECT_TRUE(input().GetKeyDown(KeyCode::G));
    EXPECT_TRUE(input().GetKeyUp(KeyCode::G));
    EXPECT_FALSE(input().GetKey(KeyCode::G));
}

TEST_F(InputTest, ButtonsFollowTheirNameAndTheirKeys) {
    // The button "Jump" is held by the Space key as well as by its own name. Its edges come from
    // the combined state, so it goes up only when the last holder lets go.
    input().PressKey(KeyCode::Space);
    Step();
    EXPECT_TRUE(input().GetButtonDown("Jump"));
    input().PressButton("Jump");  // held twice over: still one press
    Step();
    EXPECT_FALSE(input().GetButtonDown("Jump"));
    input().ReleaseKey(KeyCode::Space);
    Step();
    EXPECT_TRUE(input().GetButton("Jump"));
    input().ReleaseButton("Jump");
    Step();
    EXPECT_TRUE(input().GetButtonUp("Jump"));

    // The left mouse pointer drives three things at once: mouse button 0, the "Fire1" button and
    // the mouse position.
    input().PointerDown(kMouseLeftPointer, {10, 20});
    Step();
    EXPECT_TRUE(input().GetButtonDown("Fire1"));
    EXPECT_TRUE(input().GetMouseButtonDown(0));
    EXPECT_EQ(input().MousePosition(), glm::vec2(10, 20));
}

TEST_F(InputTest, AxesRawSmoothedAndPerFrameDeltas) {
    input().SetAxis("Horizontal", 1.0f);
    input().SetAxis("Mouse X", 2.0f);
    input().SetAxis("Mouse X", 0.5f);  // deltas fed between two frames add up
    input().Scroll(-0.1f);
    Step();  // dt 1/64: the smoothed axis moves 3/64 toward 1
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 3.0f / 64.0f);
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse X"), 2.5f);
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse ScrollWheel"), -0.1f);
    Step();
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Horizontal"), 1.0f);  // held axes keep their value
    // Deltas start from zero in each frame, so without new input the earlier 2.0 + 0.5 = 2.5 is
    // gone.
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(input().GetAxis("Mouse ScrollWheel"), 0.0f);

    // An axis that isn't set up reads as 0. The two reads here share a single error entry.
    EXPECT_FLOAT_EQ(input().GetAxis("Strafe"), 0.0f);
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Strafe"), 0.0f);
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Error, "Input axis \"Strafe\" is not set up."));
    EXPECT_EQ(log().Count(LogLevel::Error), 1u);  // reported once per name
}

TEST_F(InputTest, TouchesByIndexWithTheirPhases) {
    // Indices follow the order in which touches began, not the finger ids, so finger 3 gets index
    // 0.
    input().SetTouch(3, {100, 100});
    input().SetTouch(1, {200, 200});
    Step();
    ASSERT_EQ(input().TouchCount(), 2);
    EXPECT_EQ(input().GetTouch(0).fingerId, 3);
    EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Began);
    input().SetTouch(3, {110, 100});
    Step();
    EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input().GetTouch(0).deltaPosition, glm::vec2(10, 0));
    // Finger 1 wasn't fed in this frame, so it counts as resting and keeps its place.
    EXPECT_EQ(input().GetTouch(1).phase, TouchPhase::Stationary);
    input().EndTouch(3);
    Step();
    EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch stays readable for one frame. After that it is dropped and finger 1 moves
    // from index 1 to index 0.
    Step();
    ASSERT_EQ(input().TouchCount(), 1);
    EXPECT_EQ(input().GetTouch(0).fingerId, 1);

    // A bad index is logged and answered with an ended touch instead of an exception, so callers
    // get a value they can read.
    EXPECT_EQ(input().GetTouch(5).phase, TouchPhase::Ended);
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Error, "Touch index 5 is out of range"));
}

TEST_F(InputTest, PointerEventsReachListenersInFeedingOrder) {
    std::vector<std::string> seen;
    input().PointerEvents().Add([&](const PointerInput& p) {
        // Each entry reads action@pointer, so "1@0" is the move of pointer 0.
        seen.push_back(std::to_string(static_cast<int>(p.action)) + "@" + std::to_string(p.pointerId));
    });
    input().PointerDown(0, {1, 1});
    input().PointerMove(0, {2, 2});
    input().PointerUp(0, {2, 2});
    input().PointerUp(4, {2, 2});  // never went down: dropped with a warning
    EXPECT_TRUE(seen.empty());     // nothing before the frame's input step
    Step();
    EXPECT_THAT(seen, ElementsAre("0@0", "1@0", "2@0"));
    EXPECT_EQ(log().Count(LogLevel::Warning), 1u);
}

struct Mover : Component {
    std::vector<glm::vec2> moves;
    void Awake() override {
        // InputActions reaches the component through this registered name, so the string and the
        // two float parameters must match what it sends.
        RegisterMethod<float, float>("OnMove", std::function<void(float, float)>([this](float x, float y) {
                                         moves.emplace_back(x, y);
                                     }));
    }
};

TEST_F(InputTest, InputActionsDeliverMoveOnChangeWhileEnabled) {
    auto* go = world.CreateGameObject("Player");
    auto* mover = go->AddComponent<Mover>();
    auto* actions = go->AddComponent<InputActions>();
    go->AddComponent<test_support::StepRecorder>(nullptr);  // a component without "OnMove" hears nothing
    Step();
    input().SetAxis("Horizontal", 0.5f);
    Step();
    Step();  // unchanged: nothing new
    actions->SetEnabled(false);
    // Changed while delivery is off, so (0.5, 1) isn't sent yet. It arrives in the first step
    // after enabling, because it differs from the last pair delivered.
    input().SetAxis("Vertical", 1.0f);
    Step();
    EXPECT_THAT(mover->moves, ElementsAre(glm::vec2(0.5f, 0)));
    actions->SetEnabled(true);
    Step();
    input().SetAxis("Horizontal", 0.0f);
    // Both axes change before one step, so a single (0, 0) is delivered and no half-way pair.
    input().SetAxis("Vertical", 0.0f);
    Step();
    EXPECT_THAT(mover->moves, ElementsAre(glm::vec2(0.5f, 0), glm::vec2(0.5f, 1.0f), glm::vec2(0, 0)));
    EXPECT_THAT(log(), test_support::HasNoEntriesOf(LogLevel::Error));
}

}  // namespace
