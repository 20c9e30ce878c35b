#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/math/AnimationCurve.h"

namespace platform {
namespace {

struct Sample {
    float time;
    float value;
};

void ExpectSamples(const AnimationCurve& curve, std::initializer_list<Sample> samples, const char* name) {
    for (const Sample& s : samples) EXPECT_NEAR(curve.Evaluate(s.time), s.value, 1e-5f) << name << " at " << s.time;
}

TEST(AnimationCurve, HermiteSegmentsHoldAtTheEnds) {
    ExpectSamples(AnimationCurve::Linear(0, 0, 2, 10), {{-1, 0}, {0, 0}, {0.5f, 2.5f}, {1, 5}, {2, 10}, {3, 10}},
                  "linear");
    ExpectSamples(AnimationCurve::EaseInOut(0, 0, 1, 1), {{0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}},
                  "ease in-out");
    ExpectSamples(AnimationCurve::Constant(0, 1, 3), {{-5, 3}, {0.5f, 3}, {5, 3}}, "constant");

    // Slopes are per second, so over a 2 s segment they weigh twice as much as over a 1 s one.
    ExpectSamples(AnimationCurve{{0, 0, 0, 2}, {2, 1, 0, 0}}, {{1, 1.0f}}, "leaving slope");
    ExpectSamples(AnimationCurve{{1, 0, 0, 0}, {3, 2, -1, 0}}, {{2, 1.25f}}, "arriving slope");

    // Several keys: each time falls in its own segment, and the keys themselves are hit exactly.
    ExpectSamples(AnimationCurve{{0, 0}, {1, 1}, {3, 0}}, {{0.5f, 0.5f}, {1, 1}, {2, 0.5f}, {2.5f, 0.15625f}},
                  "three keys");
}

TEST(AnimationCurve, DegenerateCurves) {
    EXPECT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
    const AnimationCurve single{{2, 7, 5, 5}};
    EXPECT_EQ(single.Evaluate(-10.0f), 7.0f);
    EXPECT_EQ(single.Evaluate(2.0f), 7.0f);
    EXPECT_EQ(single.Evaluate(10.0f), 7.0f);
    EXPECT_EQ(AnimationCurve::Linear(1, 4, 1, 9).Length(), 1);

    // An infinite slope makes a step that holds the earlier value until the next key.
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve step{{0, 1, 0, inf}, {1, 5}};
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 5.0f);

    EXPECT_EQ(AnimationCurve::Linear(0, 3, 1, 4).Evaluate(std::numeric_limits<float>::quiet_NaN()), 3.0f);
}

TEST(AnimationCurve, KeysStaySortedWithOneKeyPerTime) {
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(2, 20), 0);
    EXPECT_EQ(curve.AddKey(0, 0), 0);
    EXPECT_EQ(curve.AddKey(1, 10), 1);
    EXPECT_EQ(curve.AddKey(1, 99), -1);
    EXPECT_EQ(curve.AddKey(std::numeric_limits<float>::quiet_NaN(), 5), -1);
    ASSERT_EQ(curve.Length(), 3);
    EXPECT_EQ(curve[0].time, 0.0f);
    EXPECT_EQ(curve[1].value, 10.0f);
    EXPECT_EQ(curve[2].time, 2.0f);
    EXPECT_THROW(curve[3], std::out_of_range);
    EXPECT_THROW(curve[-1], std::out_of_range);

    // Moving a key re-sorts it; onto another key's time it is refused.
    EXPECT_EQ(curve.MoveKey(0, {3, 30}), 2);
    EXPECT_EQ(curve[2].value, 30.0f);
    EXPECT_EQ(curve.MoveKey(0, {2, 0}), -1);
    EXPECT_EQ(curve[0].time, 1.0f);
    curve.RemoveKey(0);
    EXPECT_EQ(curve.Length(), 2);
    EXPECT_EQ(curve[0].time, 2.0f);

    // Given out of order, with a repeated time: sorted, the first of the repeats kept.
    const AnimationCurve built{{3, 30}, {1, 10}, {3, 99}, {2, 20}};
    ASSERT_EQ(built.Length(), 3);
    EXPECT_EQ(built.Keys()[0].time, 1.0f);
    EXPECT_EQ(built.Keys()[2].value, 30.0f);
}

}  // namespace
}  // namespace platform
