/*
 * Drives the on-screen button and stick with simulated pointer events and reads the outcome from
 * the world's VirtualInput service. The pointer calls queue input that the next Step routes, so
 * each press, release or disabling is followed by a Step before an assertion reads the button or
 * axis.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/input/VirtualInput.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/VirtualControls.h"

using namespace platform;

namespace {

class VirtualControlsTest : public ui_test::UiFixture {
protected:
    VirtualInput& virtualInput() { return world.GetService<VirtualInput>(); }
};

TEST_F(VirtualControlsTest, AHeldButtonIsAButtonAndAnAxisTheSameFrameItIsPressed) {
    auto* button = MakeImage("Aim", &canvas->transform(), 600, 100, 80, 80)->AddComponent<VirtualButton>();
    button->buttonName = "Aim";
    input().PointerDown(0, {640, 140});
    Step();
    EXPECT_TRUE(virtualInput().GetButtonDown("Aim"));
    EXPECT_FLOAT_EQ(virtualInput().GetAxisRaw("Aim"), 1);
    input().PointerDown(1, {650, 150});  // a second finger changes nothing
    input().PointerUp(1, {650, 150});
    Step();
    EXPECT_TRUE(virtualInput().GetButton("Aim"));
    input().PointerUp(0, {640, 140});
    Step();
    EXPECT_FALSE(virtualInput().GetButton("Aim"));
    EXPECT_FLOAT_EQ(virtualInput().GetAxisRaw("Aim"), 0);

    input().PointerDown(0, {640, 140});
    Step();
    // The finger is still down here: no PointerUp follows the second press, so the release seen
    // below comes from the deactivation alone.
    button->gameObject().SetActive(false);  // hidden while held: released
    Step();
    EXPECT_FALSE(virtualInput().GetButton("Aim"));
    EXPECT_FLOAT_EQ(virtualInput().GetAxisRaw("Aim"), 0);
}

TEST_F(VirtualControlsTest, AStickFeedsItsTwoAxesAndRestsWhenDisabled) {
    GameObject* pad = MakeImage("Pad", &canvas->transform(), 100, 100, 200, 200);
    pad->AddComponent<Joystick>();
    auto* stick = pad->AddComponent<VirtualStick>();
    input().PointerDown(0, {250, 200});  // half the range to the right
    Step();
    // The pad spans 100..300 on both axes, so its centre is (200, 200). The press is 50 to the
    // right of it, and 50 over a range of 100 gives 0.5; no vertical offset gives 0.
    EXPECT_FLOAT_EQ(virtualInput().GetAxisRaw("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(virtualInput().GetAxisRaw("Vertical"), 0);
    stick->SetEnabled(false);
    Step();
    EXPECT_FLOAT_EQ(virtualInput().GetAxisRaw("Horizontal"), 0);
}

}  // namespace
