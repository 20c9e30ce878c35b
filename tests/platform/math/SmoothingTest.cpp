/*
 * Checks the damped approach to a target in its float, angle and vector forms. Each call takes the
 * current value and a velocity by reference, returns the next value and writes the velocity for
 * the next frame, so the caller must keep that velocity between calls. Tables pin single steps to
 * known numbers, loops run many frames to check the whole motion, and the last test covers steps
 * and inputs that must change nothing.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "platform/math/Smoothing.h"

namespace platform {
namespace {

using test::VecNear;

// Infinity as the speed limit leaves the motion unlimited.
constexpr float kNoLimit = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Expected values worked out independently in double precision from the damping formula.
struct FloatCase {
    const char* name;
    float current;
    float target;
    float velocity;
    float smoothTime;
    float deltaTime;
    float maxSpeed;
    float result;
    float velocityAfter;
};

// With a limit of 10 and a smooth time of 0.5, the step acts as if the target were 10 * 0.5 = 5
// away and not 100. When a step would pass the target, the value lands on it and the velocity
// becomes 0, so the next frame does not carry on past it.
TEST(Smoothing, FloatFormTable) {
    const FloatCase cases[] = {
        {"from rest", 0, 10, 0, 0.3f, 0.02f, kNoLimit, 0.0795709187f, 7.78072869f},
        {"carrying velocity", 0, 10, 4, 0.3f, 0.02f, kNoLimit, 0.149597477f, 10.8152129f},
        {"downward", 10, 0, 0, 0.1f, 0.016f, kNoLimit, 9.58708372f, -46.4828302f},
        {"passing upward is clamped", 9.9f, 10, 8, 0.3f, 0.1f, kNoLimit, 10, 0},
        {"passing downward is clamped", 0.1f, 0, -8, 0.3f, 0.1f, kNoLimit, 0, 0},
        {"speed limit", 0, 100, 0, 0.5f, 0.02f, 10, 0.0147357027f, 1.47711535f},
        {"speed limit downward", 0, -100, 0, 0.5f, 0.02f, 10, -0.0147357027f, -1.47711535f},
        {"zero speed limit", 0, 10, 0, 0.3f, 0.02f, 0, 0, 0},
        {"smooth time floored at 0.0001", 0, 10, 0, 0, 0.02f, kNoLimit, 9.99973474f, 5.29198494f},
        {"at rest on target", 5, 5, 0, 0.2f, 0.02f, kNoLimit, 5, 0},
        // On the target, target - current is not positive: a result that is not above the target counts
        // as passing it, one above does not.
        {"on target, velocity downward, held", 5, 5, -2, 0.2f, 0.02f, kNoLimit, 5, 0},
        {"on target, velocity upward, moves on", 5, 5, 2, 0.2f, 0.02f, kNoLimit, 5.03275789f, 1.31031546f},
    };
    for (const FloatCase& c : cases) {
        // SmoothDamp overwrites the velocity, so each row works on a copy and the table stays
        // const.
        float velocity = c.velocity;
        const float result = SmoothDamp(c.current, c.target, velocity, c.smoothTime, c.deltaTime, c.maxSpeed);
        // The tolerance is absolute up to 1 and relative above it: 2e-5 for a result of 0.08, but
        // about 9e-4 for a velocity of -46.5.
        EXPECT_NEAR(result, c.result, 2e-5f * std::fmax(1.0f, std::fabs(c.result))) << c.name;
        EXPECT_NEAR(velocity, c.velocityAfter, 2e-5f * std::fmax(1.0f, std::fabs(c.velocityAfter))) << c.name;
    }
}

// 128 frames of 1/64 s make 2 seconds, and 1/64 is exact in binary. Value and velocity are both
// carried from frame to frame, as a game would do.
TEST(Smoothing, ConvergesWithoutOvershooting) {
    float value = 0.0f;
    float velocity = 0.0f;
    for (int frame = 0; frame < 128; ++frame) {
        const float next = SmoothDamp(value, 10.0f, velocity, 0.3f, 1.0f / 64.0f);
        // Two bounds hold in every frame: the value never falls back and never goes above the
        // target. A check of the end value alone would miss a swing past 10 and back.
        EXPECT_GE(next, value);
        EXPECT_LE(next, 10.0f);
        value = next;
    }
    EXPECT_NEAR(value, 10.0f, 0.02f);
}

// The target is first moved to the nearest equivalent angle: from 350, a target of 10 acts as 370.
// The result is not wrapped, so 720 heading for 5 aims at 725 and moves to 720.056, and does not
// jump down to 0.056.
TEST(Smoothing, AnglesTakeTheShorterWayWithoutWrapping) {
    const FloatCase cases[] = {
        {"350 to 10 goes up", 350, 10, 0, 0.25f, 0.02f, kNoLimit, 350.225878f, 21.8197211f},
        {"10 to 350 goes down", 10, 350, 0, 0.25f, 0.02f, kNoLimit, 9.77412225f, -21.8197211f},
        {"half a turn goes up", 0, 180, 0, 0.25f, 0.02f, kNoLimit, 2.03289978f, 196.37749f},
        {"minus half a turn goes up too", 0, -180, 0, 0.25f, 0.02f, kNoLimit, 2.03289978f, 196.37749f},
        {"wound-up current", 720, 5, 0, 0.25f, 0.02f, kNoLimit, 720.056469f, 5.45493028f},
    };
    for (const FloatCase& c : cases) {
        float velocity = c.velocity;
        const float result = SmoothDampAngle(c.current, c.target, velocity, c.smoothTime, c.deltaTime, c.maxSpeed);
        EXPECT_NEAR(result, c.result, 1e-4f) << c.name;
        // Velocities here reach about 196 degrees per second, so the tolerance is wider than for
        // the angles.
        EXPECT_NEAR(velocity, c.velocityAfter, 1e-3f) << c.name;
    }

    // Run on: the yaw climbs through 360 toward 370 and never turns back.
    float yaw = 350.0f;
    float velocity = 0.0f;
    for (int frame = 0; frame < 128; ++frame) {
        const float next = SmoothDampAngle(yaw, 10.0f, velocity, 0.25f, 1.0f / 64.0f);
        EXPECT_GE(next, yaw);
        EXPECT_LE(next, 370.0f);
        // The unwrapped angle goes back in as it is. Wrapping it at 360 would make the next
        // reading smaller and break the rising order checked above.
        yaw = next;
    }
    EXPECT_NEAR(yaw, 370.0f, 0.01f);
}

// The same inputs and outputs as the float rows, with vectors for everything except the two times
// and the speed limit.
struct VectorCase {
    const char* name;
    glm::vec3 current;
    glm::vec3 target;
    glm::vec3 velocity;
    float smoothTime;
    float deltaTime;
    float maxSpeed;
    glm::vec3 result;
    glm::vec3 velocityAfter;
};

// In the limited row, 5 * 0.2 = 1 caps a gap of length 5, so both axes shrink to a fifth and the
// direction stays. Passing is also judged for the vector as a whole: x may reach 3.22 against a
// target of 3 while y is still near 1 of 4.
TEST(Smoothing, VectorFormActsOnTheWholeVector) {
    const VectorCase cases[] = {
        {"from rest", {0, 0, 0}, {3, 4, 0}, {0, 0, 0}, 0.2f, 0.05f, kNoLimit, {0.271693823f, 0.362258431f, 0},
         {9.09435392f, 12.1258052f, 0}},
        // The limit bounds the length of the change, not each axis.
        {"speed limit on the length", {0, 0, 0}, {3, 4, 0}, {0, 0, 0}, 0.2f, 0.05f, 5,
         {0.0543387647f, 0.0724516862f, 0}, {1.81887078f, 2.42516105f, 0}},
        {"passing is clamped", {2.9f, 3.9f, 0}, {3, 4, 0}, {6, 8, 0}, 0.2f, 0.1f, kNoLimit, {3, 4, 0}, {0, 0, 0}},
        // x alone passes its target, but along the way to the target the result falls short: no clamp.
        {"one axis past is not passing", {2.9f, 0, 0}, {3, 4, 0}, {8, 0, 0}, 0.2f, 0.1f, kNoLimit,
         {3.22099448f, 1.053407f, 0}, {0.368324125f, 14.732965f, 0}},
        {"sideways velocity", {0, 0, 0}, {3, 4, 0}, {0, 0, 5}, 0.2f, 0.05f, kNoLimit,
         {0.271693823f, 0.362258431f, 0.151572565f}, {9.09435392f, 12.1258052f, 1.51572565f}},
    };
    for (const VectorCase& c : cases) {
        glm::vec3 velocity = c.velocity;
        const glm::vec3 result = SmoothDamp(c.current, c.target, velocity, c.smoothTime, c.deltaTime, c.maxSpeed);
        EXPECT_TRUE(VecNear(result, c.result, 1e-5f)) << c.name;
        // Velocities are larger than positions in these rows, so they get ten times the tolerance.
        EXPECT_TRUE(VecNear(velocity, c.velocityAfter, 1e-4f)) << c.name;
    }
}

TEST(Smoothing, BadStepsLeaveTheValueAlone) {
    float velocity = 3.0f;
    // With no time passed, or negative time, the value comes back as it was and the velocity
    // survives for the next proper frame.
    EXPECT_EQ(SmoothDamp(1.0f, 10.0f, velocity, 0.3f, 0.0f), 1.0f);
    EXPECT_EQ(SmoothDamp(1.0f, 10.0f, velocity, 0.3f, -0.02f), 1.0f);
    EXPECT_EQ(velocity, 3.0f);

    // A NaN target, a NaN smooth time or an infinite step would spread into the value and remain
    // there. The step is skipped, and since the velocity was sound it is kept.
    EXPECT_EQ(SmoothDamp(1.0f, kNaN, velocity, 0.3f, 0.02f), 1.0f);
    EXPECT_EQ(SmoothDamp(1.0f, 10.0f, velocity, kNaN, 0.02f), 1.0f);
    EXPECT_EQ(SmoothDamp(1.0f, 10.0f, velocity, 0.3f, std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ(SmoothDampAngle(1.0f, kNaN, velocity, 0.3f, 0.02f), 1.0f);
    EXPECT_EQ(velocity, 3.0f);

    // A broken velocity is reset, so the next step works again.
    velocity = kNaN;
    EXPECT_EQ(SmoothDamp(1.0f, 10.0f, velocity, 0.3f, 0.02f), 1.0f);
    EXPECT_EQ(velocity, 0.0f);
    EXPECT_GT(SmoothDamp(1.0f, 10.0f, velocity, 0.3f, 0.02f), 1.0f);

    // One NaN component is enough to reset the whole vector velocity, while the position holds for
    // that step.
    glm::vec3 vectorVelocity(kNaN, 0, 0);
    EXPECT_EQ(SmoothDamp(glm::vec3(1.0f), glm::vec3(2.0f), vectorVelocity, 0.3f, 0.02f), glm::vec3(1.0f));
    EXPECT_EQ(vectorVelocity, glm::vec3(0.0f));
    EXPECT_EQ(SmoothDamp(glm::vec3(1.0f), glm::vec3(kNaN), vectorVelocity, 0.3f, 0.02f), glm::vec3(1.0f));
    EXPECT_EQ(SmoothDamp(glm::vec3(1.0f), glm::vec3(2.0f), vectorVelocity, 0.3f, 0.0f), glm::vec3(1.0f));
}

}  // namespace
}  // namespace platform
