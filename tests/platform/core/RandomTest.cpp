/*
 * Checks a seeded generator in two ways: against exact expected outputs, and by statistics over
 * many draws. Each test seeds its own source with a fixed number, so even the statistical checks
 * see the same draws on every run and can't fail by chance from one run to the next. The order of
 * draws matters: a source is one stream, and adding a draw in a test shifts the values that all
 * later checks on that source receive.
 */
#include "platform/core/Random.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <map>

#include <gtest/gtest.h>

using platform::Random;

// The stream is part of the game's behaviour: every seeded match depends on it, on every platform.
TEST(Random, SeedGivesAFixedStream) {
    struct Case {
        uint32_t seed;
        uint32_t first[5];
    };
    const Case cases[] = {
        {0, {0xdec9045du, 0x9a089d75u, 0xab77d362u, 0xc3e16405u, 0x5c95a8dau}},
        {12345, {0x89f4befdu, 0x94e95a78u, 0x7a8293bcu, 0xf0f3ccf8u, 0x4b9122d4u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Random random(c.seed);
        for (uint32_t expected : c.first) EXPECT_EQ(random.NextUInt(), expected);
        // Five values have been drawn by now, so matching the first one again proves that the
        // position was reset and not merely left alone.
        random.InitState(c.seed);
        EXPECT_EQ(random.NextUInt(), c.first[0]) << "InitState restarts the stream";
    }
}

TEST(Random, SameSeedSameDrawsAndSourcesAreIndependent) {
    // Mixes the integer, float and shape draws in one sequence. If one of them consumed a
    // different amount of the stream between two equal seeds, the later entries would differ too.
    auto draws = [](Random& random) {
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(static_cast<float>(random.Range(-100, 100)));
            out.push_back(static_cast<float>(random.RangeInclusive(0, 3)));
            out.push_back(random.Range(-2.0f, 8.0f));
            out.push_back(random.Value());
            const glm::vec2 c = random.InsideUnitCircle();
            const glm::vec3 s = random.OnUnitSphere();
            const glm::quat q = random.RotationUniform();
            out.insert(out.end(), {c.x, c.y, s.x, s.y, s.z, q.x, q.y, q.z, q.w});
        }
        return out;
    };
    Random a(99);
    Random b(99);
    Random other(100);
    const auto fromA = draws(a);
    // Drawing from one source must not move another, even one with the same seed.
    Random c(99);
    EXPECT_EQ(draws(c), fromA);
    EXPECT_EQ(draws(b), fromA);
    EXPECT_NE(draws(other), fromA);
}

TEST(Random, IntegerRangesStayInBoundsAndReachEveryValue) {
    struct Case {
        int min;
        int max;
    };
    const Case cases[] = {{0, 10}, {-5, 5}, {7, 8}, {INT_MIN, INT_MIN + 3}, {INT_MAX - 3, INT_MAX}};
    Random random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        // Widened to 64 bits before subtracting. The draw count below goes back to int, so a new
        // case must keep its span under about a million, or 2000 draws for each value would
        // overflow.
        const int64_t span = static_cast<int64_t>(c.max) - c.min;
        // Scaled to the inclusive range, which has one more value. For 0..10 the span is 10, so
        // 22000 draws give each inclusive value about 2000 and each exclusive value about 2200.
        const int draws = 2000 * static_cast<int>(span + 1);
        std::map<int, int> exclusive;
        std::map<int, int> inclusive;
        for (int i = 0; i < draws; ++i) {
            const int e = random.Range(c.min, c.max);
            ASSERT_GE(e, c.min);
            ASSERT_LT(e, c.max);
            ++exclusive[e];
            const int n = random.RangeInclusive(c.min, c.max);
            ASSERT_GE(n, c.min);
            ASSERT_LE(n, c.max);
            ++inclusive[n];
        }
        // The maps hold one entry per distinct value and the bounds were checked above, so the
        // right size means that no value was missed.
        EXPECT_EQ(static_cast<int64_t>(exclusive.size()), span);
        EXPECT_EQ(static_cast<int64_t>(inclusive.size()), span + 1);
        // Roughly even: a skewed mapping to the range shows up as a lopsided count.
        for (const auto& [value, count] : exclusive) EXPECT_NEAR(count, draws / span, draws / span / 5) << value;
        for (const auto& [value, count] : inclusive) EXPECT_NEAR(count, 2000, 400) << value;
    }

    // An empty or reversed exclusive range answers its first argument.
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 3), 5);
    for (int i = 0; i < 200; ++i) {
        // The inclusive form accepts its bounds in either order, so here it draws from 3..5.
        const int reversed = random.RangeInclusive(5, 3);
        EXPECT_TRUE(reversed >= 3 && reversed <= 5);
        // The upper bound stays excluded even where the distance between the bounds doesn't fit in
        // an int.
        EXPECT_NE(random.Range(INT_MIN, INT_MAX), INT_MAX);
        (void)random.RangeInclusive(INT_MIN, INT_MAX);  // the whole range must not overflow
    }
}

TEST(Random, FloatRangesCoverTheirClosedInterval) {
    Random random(3);
    // Each starts at the opposite end of the interval, so the first draws replace them.
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        const float v = random.Value();
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);

        const float r = random.Range(2.0f, 3.0f);
        ASSERT_TRUE(r >= 2.0f && r <= 3.0f) << r;
        const float reversed = random.Range(3.0f, -1.0f);
        ASSERT_TRUE(reversed >= -1.0f && reversed <= 3.0f) << reversed;
    }
    // Of 200000 even draws, about 20 fall within 1e-4 of each end, so both checks hold for a
    // generator that reaches its ends.
    EXPECT_LT(lowest, 1e-4f);
    EXPECT_GT(highest, 1.0f - 1e-4f);
    EXPECT_EQ(random.Range(1.5f, 1.5f), 1.5f);
    for (int i = 0; i < 100; ++i) {
        // The distance between these bounds is twice FLT_MAX, which becomes infinity if it is
        // computed as a float.
        const float wide = random.Range(-FLT_MAX, FLT_MAX);
        EXPECT_TRUE(std::isfinite(wide));
    }
}

TEST(Random, ShapesAreFilledEvenly) {
    Random random(11);
    const int draws = 20000;
    glm::vec3 sphereSum(0.0f);
    glm::vec3 rotatedForwardSum(0.0f);
    int circleNearEdge = 0;
    int ballNearEdge = 0;
    for (int i = 0; i < draws; ++i) {
        const glm::vec2 c = random.InsideUnitCircle();
        ASSERT_LE(glm::length(c), 1.0f);
        if (glm::length(c) > 0.5f) ++circleNearEdge;

        const glm::vec3 b = random.InsideUnitSphere();
        ASSERT_LE(glm::length(b), 1.0f);
        if (glm::length(b) > 0.5f) ++ballNearEdge;

        const glm::vec3 s = random.OnUnitSphere();
        ASSERT_NEAR(glm::length(s), 1.0f, 1e-5f);
        sphereSum += s;

        const glm::quat q = random.RotationUniform();
        ASSERT_NEAR(glm::length(q), 1.0f, 1e-5f);
        // Turning one fixed vector makes each rotation a direction, which can then be averaged
        // like the sphere points.
        rotatedForwardSum += q * glm::vec3(0.0f, 0.0f, 1.0f);
    }
    // Uniform by area and by volume: 3/4 of a disc and 7/8 of a ball lie beyond half the radius.
    EXPECT_NEAR(circleNearEdge / double(draws), 0.75, 0.02);
    // Drawing the radius evenly would leave only half the points beyond 0.5 in either shape, well
    // outside both tolerances.
    EXPECT_NEAR(ballNearEdge / double(draws), 0.875, 0.02);
    // Directions of no preferred side.
    EXPECT_LT(glm::length(sphereSum / float(draws)), 0.03f);
    // Evenly spread unit vectors nearly cancel out: the mean of 20000 has a length of about 0.007.
    EXPECT_LT(glm::length(rotatedForwardSum / float(draws)), 0.03f);
}
