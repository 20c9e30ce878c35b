/*
 * Checks the scalar, angle and vector helpers of MathUtil against answers worked out by hand.
 * Cases that share a shape sit in small tables read by one loop, whose failure message prints the
 * inputs. Exact comparison is used where a helper must hand back a particular value, such as the
 * target or a zero vector, and a tolerance where rounding is expected. The tests share no state,
 * so they can run in any order.
 */
#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "platform/math/MathUtil.h"

namespace platform {
namespace {

using test::VecNear;

// The fields change meaning with the table: from and to angles in degrees for DeltaAngle, value
// and length for Repeat and PingPong.
struct AngleCase {
    float a;
    float b;
    float expected;
};

TEST(MathUtil, DeltaAngleIsTheShortestDifferenceInHalfOpenRange) {
    const AngleCase cases[] = {
        {0, 90, 90},     {0, 180, 180},  {0, -180, 180}, {180, 0, 180}, {0, 190, -170},
        {350, 10, 20},   {10, 350, -20}, {0, 540, 180},  {720, 5, 5},   {0, 360, 0},
        {-45, 45, 90},   {0, -179, -179},
    };
    // The range is (-180, 180]: 0 to 190 gives 190 - 360 = -170, while a half turn reads +180
    // whichever way it was written, even for 0 to -180.
    for (const AngleCase& c : cases) {
        EXPECT_NEAR(DeltaAngle(c.a, c.b), c.expected, 1e-4f) << c.a << " -> " << c.b;
    }
}

TEST(MathUtil, RepeatAndPingPongWrapIntoTheirRanges) {
    // The result follows the length and not the sign of the value, so -10 over 360 is 350, where
    // fmod would give -10.
    const AngleCase repeat[] = {{370, 360, 10}, {-10, 360, 350}, {720, 360, 0}, {2.5f, 1, 0.5f}, {-0.25f, 1, 0.75f}};
    for (const AngleCase& c : repeat) EXPECT_NEAR(Repeat(c.a, c.b), c.expected, 1e-4f) << c.a << " mod " << c.b;
    // Just below zero the exact answer rounds to 360 in float; it must read 0, never the length itself.
    EXPECT_EQ(Repeat(-1e-7f, 360.0f), 0.0f);

    // The wave has a period of twice the length: 3 in 2 is on the way back, 4 - 3 = 1, and -1
    // mirrors to 1.
    const AngleCase pingPong[] = {{0, 2, 0}, {1.5f, 2, 1.5f}, {3, 2, 1}, {4, 2, 0}, {5, 2, 1}, {-1, 2, 1}};
    for (const AngleCase& c : pingPong) EXPECT_NEAR(PingPong(c.a, c.b), c.expected, 1e-5f) << c.a << " in " << c.b;
}

TEST(MathUtil, MoveTowardsStopsAtTheTarget) {
    EXPECT_FLOAT_EQ(MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(MoveTowards(10.0f, 0.0f, 3.0f), 7.0f);
    EXPECT_FLOAT_EQ(MoveTowards(0.0f, 10.0f, 20.0f), 10.0f);

    // The step is measured along the line: the distance is 5, so a step of 1 gives (3/5, 4/5, 0).
    EXPECT_TRUE(VecNear(MoveTowards(glm::vec3(0.0f), glm::vec3(3, 4, 0), 1.0f), {0.6f, 0.8f, 0.0f}, 1e-6f));
    EXPECT_EQ(MoveTowards(glm::vec3(1, 1, 1), glm::vec3(3, 4, 1), 100.0f), glm::vec3(3, 4, 1));

    // Angles go the shorter way round and land on the target as given.
    EXPECT_FLOAT_EQ(MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    EXPECT_FLOAT_EQ(MoveTowardsAngle(10.0f, 350.0f, 5.0f), 5.0f);
    // The gap is 20, less than the step of 30, so the result is 10 as passed in and not the
    // equivalent 370.
    EXPECT_FLOAT_EQ(MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
}

TEST(MathUtil, LerpClampsAndInverseLerpHandlesEqualEnds) {
    EXPECT_FLOAT_EQ(Lerp(2.0f, 4.0f, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(Lerp(2.0f, 4.0f, 2.0f), 4.0f);
    EXPECT_FLOAT_EQ(Lerp(2.0f, 4.0f, -1.0f), 2.0f);
    EXPECT_FLOAT_EQ(LerpUnclamped(2.0f, 4.0f, 2.0f), 6.0f);
    EXPECT_TRUE(VecNear(Lerp(glm::vec3(0.0f), glm::vec3(2, 4, 6), 3.0f), {2, 4, 6}, 0.0f));

    EXPECT_FLOAT_EQ(InverseLerp(2.0f, 4.0f, 3.5f), 0.75f);
    EXPECT_FLOAT_EQ(InverseLerp(2.0f, 4.0f, 9.0f), 1.0f);
    // Reversed ends work unchanged: (3.5 - 4) / (2 - 4) = 0.25. Equal ends would divide zero by
    // zero, so they must give 0.
    EXPECT_FLOAT_EQ(InverseLerp(4.0f, 2.0f, 3.5f), 0.25f);
    EXPECT_FLOAT_EQ(InverseLerp(3.0f, 3.0f, 3.0f), 0.0f);
}

TEST(MathUtil, ScalarConventions) {
    EXPECT_EQ(Sign(0.0f), 1.0f);
    EXPECT_EQ(Sign(-0.0f), 1.0f);
    EXPECT_EQ(Sign(-2.0f), -1.0f);
    EXPECT_EQ(Clamp(5, 0, 3), 3);
    EXPECT_EQ(Clamp01(-0.5f), 0.0f);

    EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
    // The tolerance has to grow with the values: the floats here differ by about 0.00012 and pass,
    // while a gap of 0.0001 next to 1 fails.
    EXPECT_TRUE(Approximately(1000.0f, 1000.0001f));
    EXPECT_FALSE(Approximately(1.0f, 1.0001f));

    // Halves go to the even neighbour; out-of-range values saturate.
    EXPECT_EQ(RoundToInt(2.5f), 2);
    EXPECT_EQ(RoundToInt(3.5f), 4);
    EXPECT_EQ(RoundToInt(-2.5f), -2);
    EXPECT_EQ(RoundToInt(112.36f), 112);
    // A plain cast of a float outside the range of int is undefined in C++, so the limit has to be
    // applied before converting.
    EXPECT_EQ(RoundToInt(1e20f), INT_MAX);
    EXPECT_EQ(FloorToInt(-0.5f), -1);
    EXPECT_EQ(CeilToInt(-0.5f), 0);
}

TEST(MathUtil, VectorHelpers) {
    EXPECT_FLOAT_EQ(Magnitude(glm::vec3(0, 3, 4)), 5.0f);
    EXPECT_FLOAT_EQ(SqrMagnitude(glm::vec2(3, 4)), 25.0f);
    EXPECT_FLOAT_EQ(Distance(glm::vec3(1, 1, 1), glm::vec3(1, 4, 5)), 5.0f);
    EXPECT_TRUE(VecNear(Normalized(glm::vec3(0, 3, 4)), {0, 0.6f, 0.8f}, 1e-6f));
    // A vector this short counts as zero, so no direction is made out of noise and nothing is
    // divided by zero.
    EXPECT_EQ(Normalized(glm::vec3(1e-6f, 0, 0)), glm::vec3(0.0f));
    EXPECT_EQ(Normalized(glm::vec2(0.0f)), glm::vec2(0.0f));

    EXPECT_TRUE(VecNear(ClampMagnitude(glm::vec3(3, 4, 0), 2.5f), {1.5f, 2, 0}, 1e-6f));
    EXPECT_EQ(ClampMagnitude(glm::vec3(3, 4, 0), 10.0f), glm::vec3(3, 4, 0));

    // The normal need not have unit length: the dot product 4 over the squared length 4 removes
    // (0, 2, 0). A zero normal leaves the vector unchanged.
    EXPECT_TRUE(VecNear(ProjectOnPlane(glm::vec3(1, 2, 3), glm::vec3(0, 2, 0)), {1, 0, 3}, 1e-6f));
    EXPECT_EQ(ProjectOnPlane(glm::vec3(1, 2, 3), glm::vec3(0.0f)), glm::vec3(1, 2, 3));
    EXPECT_TRUE(VecNear(Project(glm::vec3(1, 2, 3), glm::vec3(0, 0, -5)), {0, 0, 3}, 1e-6f));
}

TEST(MathUtil, AngleBetweenVectors) {
    EXPECT_NEAR(Angle(glm::vec3(1, 0, 0), glm::vec3(0, 5, 0)), 90.0f, 1e-4f);
    EXPECT_NEAR(Angle(glm::vec3(1, 0, 0), glm::vec3(-2, 0, 0)), 180.0f, 1e-4f);
    EXPECT_NEAR(Angle(glm::vec3(1, 1, 0), glm::vec3(1, 0, 0)), 45.0f, 1e-4f);
    EXPECT_EQ(Angle(glm::vec3(0.0f), glm::vec3(1, 0, 0)), 0.0f);
    // A tiny angle must not vanish: its cosine rounds to exactly 1 in float.
    EXPECT_NEAR(Angle(glm::vec3(1, 0, 0), glm::vec3(1, 1e-4f, 0)), 0.005729578f, 1e-7f);

    // A positive yaw runs from +z toward +x.
    EXPECT_NEAR(SignedAngle(glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)), 90.0f, 1e-4f);
    // Swapping the two vectors flips the sign, since their cross product then points against the
    // axis.
    EXPECT_NEAR(SignedAngle(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0)), -90.0f, 1e-4f);
}

}  // namespace
}  // namespace platform
