/*
 * Checks the input service that on-screen controls write to: buttons, axes and feeder callbacks.
 * As with ordinary input, what is fed counts from the next step. Buttons count their holders, and
 * smoothed axes run after the raw value at a limited rate.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/input/VirtualInput.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::HasLogEntry;

namespace {

class VirtualInputTest : public test_support::WorldFixture {
protected:
    VirtualInput& input() { return world.GetService<VirtualInput>(); }
};

TEST_F(VirtualInputTest, AButtonGoesDownForOneFrameAndStaysHeldWhileAnyControlHoldsIt) {
    input().PressButton("Jump");
    EXPECT_FALSE(input().GetButton("Jump")) << "counts from the next input step";
    Step();
    EXPECT_TRUE(input().GetButton("Jump"));
    EXPECT_TRUE(input().GetButtonDown("Jump"));
    input().PressButton("Jump");  // a second control on the same name
    Step();
    EXPECT_FALSE(input().GetButtonDown("Jump"));
    // Two presses are outstanding, so this release leaves one holder and gives no up edge.
    input().ReleaseButton("Jump");
    Step();
    EXPECT_TRUE(input().GetButton("Jump"));
    EXPECT_FALSE(input().GetButtonUp("Jump"));
    input().ReleaseButton("Jump");
    input().ReleaseButton("Jump");  // one release too many changes nothing
    Step();
    EXPECT_FALSE(input().GetButton("Jump"));
    EXPECT_TRUE(input().GetButtonUp("Jump"));
    Step();
    EXPECT_FALSE(input().GetButtonUp("Jump"));
    EXPECT_FALSE(input().GetButton("Never fed"));
}

TEST_F(VirtualInputTest, AxesReadRawAtOnceAndSmoothedAtThreePerSecond) {
    input().SetAxis("Horizontal", 1);
    Step();
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Horizontal"), 1);
    EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 3.0f / 64);
    // Half a second at 3 per second would cover 1.5, so the value stops at its target of 1.
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), 1);
    input().SetAxis("Horizontal", -1);  // a reversal passes through rest at once
    // The smoothed value drops from 1 to 0 first and then moves one step of 3/64 towards -1.
    Step();
    EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), -3.0f / 64);

    // The bad value is refused and the axis keeps its last good one, -1.
    input().SetAxis("Horizontal", std::numeric_limits<float>::quiet_NaN());
    Step();
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Horizontal"), -1);
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Error,
                                   "Virtual axis \"Horizontal\" was fed a value that is not a number; ignored."));
    EXPECT_FLOAT_EQ(input().GetAxis("Never fed"), 0);
}

TEST_F(VirtualInputTest, FeedersWriteInEveryInputStepUntilRemoved) {
    float stick = 0.5f;
    // The callback runs within the input step and captures `stick` by reference, so a changed
    // value shows in the very next step.
    const int id = input().AddFeeder([&](VirtualInput& in) { in.SetAxis("Vertical", stick); });
    Step();
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Vertical"), 0.5f);
    stick = -0.25f;
    Step();
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Vertical"), -0.25f);
    input().RemoveFeeder(id);
    stick = 1;
    Step();
    // Removing a feeder doesn't reset the axis; it keeps the last value written.
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Vertical"), -0.25f);
}

}  // namespace
