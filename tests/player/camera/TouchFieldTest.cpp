#include <gtest/gtest.h>

#include "CameraRigFixture.h"

using namespace platform;
using glm::vec2;

namespace {

class TouchFieldTest : public camera_test::CameraRigFixture {
protected:
    TouchFieldTest() { Place({0, 0, 0}, {0, 2, -7}); }
};

// Stands in for the fire button: it hands its presses to the touch field and ends them itself.
struct FireButtonDouble : Component, IPointerDownHandler, IPointerUpHandler {
    explicit FireButtonDouble(FixedTouchField* f) : field(f) {}
    FixedTouchField* field;
    void OnPointerDown(PointerEvent& e) override { field->ControlFromShoot(e); }
    void OnPointerUp(PointerEvent&) override { field->Pressed = false; }
};

TEST_F(TouchFieldTest, ADragTurnsByEightDegreesAPixelAndAStillFingerTurnsNothing) {
    input().SetTouch(0, {100, 300});
    Step();
    EXPECT_TRUE(field->Pressed);
    EXPECT_EQ(field->PointerId, 0);
    EXPECT_EQ(field->TouchDist, vec2(0, 0));

    input().SetTouch(0, {110, 300});  // 10 pixels to the right in one frame
    Step();
    EXPECT_EQ(field->TouchDist, vec2(10, 0));
    EXPECT_FLOAT_EQ(rig->yAxis, 80.0f);

    Step(5);  // held still
    EXPECT_EQ(field->TouchDist, vec2(0, 0));
    EXPECT_FLOAT_EQ(rig->yAxis, 80.0f);

    input().SetTouch(0, {104, 300});  // the way back turns the other way
    Step();
    EXPECT_FLOAT_EQ(rig->yAxis, 32.0f);

    input().EndTouch(0);
    Step();
    EXPECT_FALSE(field->Pressed);
    EXPECT_EQ(field->TouchDist, vec2(0, 0));

    // A finger that went down outside the field turns nothing.
    input().SetTouch(0, {600, 300});
    Step();
    input().SetTouch(0, {650, 300});
    Step();
    EXPECT_FALSE(field->Pressed);
    EXPECT_FLOAT_EQ(rig->yAxis, 32.0f);
}

TEST_F(TouchFieldTest, PitchStopsAtItsLimitsAndTurnsBackAtOnce) {
    struct Case {
        float dragUp;  // pixels, in one frame
        float pitch;
    };
    const Case cases[] = {
        {2, -16},    // an upward drag lowers the pitch
        {-3, 8},     // a downward one raises it
        {100, -22},  // far up: the lower limit
        {1, -22},    // further up stays there
        {-1, -14},   // and the way back starts from the limit, not from a wound-up value
        {-500, 80},  // far down: the upper limit
        {1, 72},
    };
    input().SetTouch(0, {100, 300});
    Step();
    float y = 300;
    for (const Case& c : cases) {
        y += c.dragUp;
        input().SetTouch(0, {100, y});
        Step();
        EXPECT_FLOAT_EQ(rig->xAxis, c.pitch) << "drag " << c.dragUp;
    }
}

TEST_F(TouchFieldTest, APointerThatNamesNoCurrentTouchIsReadFromTheMouse) {
    // The mouse pressing the field.
    input().SetMousePosition({100, 300});
    input().PointerDown(kMouseLeftPointer, {100, 300});
    Step();
    EXPECT_EQ(field->PointerId, kMouseLeftPointer);
    input().SetMousePosition({130, 280});
    Step();
    EXPECT_EQ(field->TouchDist, vec2(30, -20));
    input().PointerUp(kMouseLeftPointer, {130, 280});
    Step();
    EXPECT_FALSE(field->Pressed);

    // A handed-over press of a finger that is not on the screen.
    PointerEvent handed;
    handed.pointerId = 3;
    handed.position = {120, 280};
    field->ControlFromShoot(handed);
    input().SetMousePosition({125, 290});
    Step();
    EXPECT_EQ(field->TouchDist, vec2(5, 10));
}

TEST_F(TouchFieldTest, TheTrackedFingerIsFoundByItsIdWhenAnEarlierFingerLifts) {
    input().SetMousePosition({700, 500});
    input().SetTouch(0, {600, 100});  // the left thumb on the joystick, outside the field
    input().SetTouch(1, {100, 300});  // the right thumb on the field
    Step();
    EXPECT_EQ(field->PointerId, 1);

    input().EndTouch(0);
    Step();
    input().SetTouch(1, {110, 300});  // finger 1 is now first in the list of touches
    Step();
    EXPECT_EQ(field->TouchDist, vec2(10, 0));
    EXPECT_FLOAT_EQ(rig->yAxis, 80.0f);
}

TEST_F(TouchFieldTest, ASecondFingerTakesOverAndOnlyTheTrackedReleaseEndsTheDrag) {
    input().SetTouch(0, {100, 300});
    Step();
    input().SetTouch(1, {200, 300});
    Step();
    EXPECT_EQ(field->PointerId, 1);

    input().EndTouch(0);
    input().SetTouch(1, {205, 300});
    Step();
    EXPECT_TRUE(field->Pressed);
    EXPECT_EQ(field->TouchDist, vec2(5, 0));

    input().EndTouch(1);
    Step();
    EXPECT_FALSE(field->Pressed);
}

TEST_F(TouchFieldTest, HoldingTheFireButtonAndSlidingTheSameFingerTurnsTheCamera) {
    MakeImage("FireButton", 600, 100, 100, 100)->AddComponent<FireButtonDouble>(field);
    input().SetTouch(0, {650, 150});
    Step();
    EXPECT_TRUE(field->Pressed);
    input().SetTouch(0, {660, 150});
    Step();
    EXPECT_FLOAT_EQ(rig->yAxis, 80.0f);

    input().EndTouch(0);
    Step();
    EXPECT_FALSE(field->Pressed);
    input().SetMousePosition({400, 400});
    Step();
    EXPECT_FLOAT_EQ(rig->yAxis, 80.0f);
}

TEST_F(TouchFieldTest, AFieldHiddenMidDragStopsTurning) {
    input().SetTouch(0, {100, 300});
    Step();
    input().SetTouch(0, {110, 300});
    Step();
    field->gameObject().SetActive(false);  // its screen closed; the release will not reach it
    Step(3);
    EXPECT_FALSE(field->Pressed);
    EXPECT_EQ(field->TouchDist, vec2(0, 0));
    EXPECT_FLOAT_EQ(rig->yAxis, 80.0f);

    field->gameObject().SetActive(true);
    input().SetTouch(0, {150, 300});
    Step();
    EXPECT_FLOAT_EQ(rig->yAxis, 80.0f);
}

}  // namespace
