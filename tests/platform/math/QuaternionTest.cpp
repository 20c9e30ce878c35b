/*
 * Fixes the rotation conventions of the quaternion helpers and checks them against each other. The
 * Euler test comes first because many later tests use Euler to state the rotation they expect.
 * Results are mostly compared as rotations or by what they do to a vector, since a quaternion and
 * its negation describe the same rotation. Exact equality is kept for inputs that must come back
 * untouched or give the identity.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "MathTestUtil.h"
#include "platform/math/Quaternion.h"

namespace platform {
namespace {

using test::SameAngle;
using test::SameRotation;
using test::VecNear;

// The axes used throughout: z is forward, x is right and y is up. Every expected sign below
// depends on this choice.
const glm::vec3 kForward(0, 0, 1);
const glm::vec3 kRight(1, 0, 0);
const glm::vec3 kUp(0, 1, 0);
// The constructor takes w first, so this is w = 1 with a zero vector part: no rotation.
const glm::quat kIdentity(1, 0, 0, 0);

struct RotateCase {
    glm::vec3 euler;
    glm::vec3 input;
    glm::vec3 expected;
};

TEST(Quaternion, EulerAxesAndOrderFollowTheEngineConvention) {
    const RotateCase cases[] = {
        {{0, 90, 0}, kForward, kRight},         // positive yaw turns forward to the right
        {{0, -90, 0}, kForward, -kRight},       //
        {{90, 0, 0}, kForward, -kUp},           // positive pitch looks down
        {{0, 0, 90}, kRight, kUp},              // positive roll lifts the right side
        {{30, 0, 0}, {0, 0, -5}, {0, 2.5f, -4.330127f}},  // a camera offset behind the target rises
        // Z first, then X, then Y:
        {{90, 0, 90}, kRight, kForward},        // roll to up, then pitch up to forward
        {{90, 90, 0}, kUp, kRight},             // pitch up to forward, then yaw forward to right
        {{0, 90, 90}, kRight, kUp},             // roll to up; the yaw leaves up alone
    };
    for (const RotateCase& c : cases) {
        // The camera row, traced: a pitch of 30 takes (0, 0, -5) to y = 5 sin 30 = 2.5 and z = -5
        // cos 30 = -4.330127.
        const glm::quat q = Euler(c.euler);
        EXPECT_TRUE(VecNear(q * c.input, c.expected, 1e-5f)) << "Euler(" << c.euler.x << ", " << c.euler.y << ", "
                                                              << c.euler.z << ")";
        EXPECT_EQ(Rotate(q, c.input), q * c.input);
    }
    // In a quaternion product the rightmost factor acts first, so Y * X * Z means roll, then
    // pitch, then yaw. Unequal angles on all three axes make a wrong order show.
    EXPECT_TRUE(SameRotation(Euler(10, 20, 30), AngleAxis(20, kUp) * AngleAxis(10, kRight) * AngleAxis(30, kForward)));
}

TEST(Quaternion, EulerAnglesRoundTripInto0To360) {
    struct Case {
        glm::vec3 in;
        glm::vec3 out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{0, -90, 0}, {0, 270, 0}},
        {{-30, 0, 0}, {330, 0, 0}},
        {{45, 400, -10}, {45, 40, 350}},
        {{-89, 179, 1}, {271, 179, 1}},
        {{0, 180, 0}, {0, 180, 0}},
        // A pitch beyond 90 reads back as the equivalent one within [-90, 90].
        {{100, 0, 0}, {80, 180, 180}},
        // Straight up or down the roll folds into the yaw.
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
    };
    // Traced rows: yaw 400 reads 400 - 360 = 40. Pitch 100 reads 180 - 100 = 80 with yaw and roll
    // turned by 180. With pitch at 90, yaw 30 and roll 20 fold into 30 - 20 = 10; at -90 they add
    // up to 50.
    for (const Case& c : cases) {
        const glm::quat q = Euler(c.in);
        const glm::vec3 angles = EulerAngles(q);
        for (int i = 0; i < 3; ++i) {
            // The half-open range is checked apart from the value, because an angle of 360 would
            // describe the right rotation and still break the range.
            EXPECT_GE(angles[i], 0.0f);
            EXPECT_LT(angles[i], 360.0f);
            EXPECT_TRUE(SameAngle(angles[i], c.out[i], 2e-3f)) << "axis " << i << " of Euler(" << c.in.x << ", "
                                                                << c.in.y << ", " << c.in.z << ")";
        }
        // Different triples can stand for one rotation, so the angles read back are also turned
        // into a quaternion again and compared with the first.
        EXPECT_TRUE(SameRotation(Euler(angles), q));
    }
}

TEST(Quaternion, EulerAnglesOfATinyNegativeAngleIsNot360) {
    // Adding 360 to -1e-6 rounds to exactly 360 in float, because neighbouring floats there are
    // about 3e-5 apart. The wrap has to catch that result.
    const glm::vec3 angles = EulerAngles(Euler(0, -1e-6f, 0));
    EXPECT_LT(angles.y, 360.0f);
    EXPECT_TRUE(SameAngle(angles.y, 0.0f));
}

TEST(Quaternion, LookRotationPointsForwardAndKeepsUpInPlane) {
    struct Case {
        glm::vec3 forward;
        glm::vec3 up;
    };
    const Case cases[] = {
        {{1, 0, 0}, kUp}, {{0, 0, -3}, kUp}, {{0, -1, 1}, kUp}, {{2, 5, -1}, kUp}, {{0, 0, 1}, {1, 0, 0}},
        {{1, 1, 1}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        const glm::quat q = LookRotation(c.forward, c.up);
        // The forward vectors have various lengths, so the expected direction is normalised here;
        // LookRotation itself receives them as they are.
        const glm::vec3 f = glm::normalize(c.forward);
        // A quaternion that is not of unit length would not be a pure rotation, so the length is
        // checked before its effect on vectors.
        EXPECT_NEAR(glm::length(glm::vec4(q.x, q.y, q.z, q.w)), 1.0f, 1e-6f);
        EXPECT_TRUE(VecNear(q * kForward, f, 1e-5f));
        // The rotated up is the given up made perpendicular to forward.
        const glm::vec3 expectedUp = glm::normalize(c.up - f * glm::dot(c.up, f));
        EXPECT_TRUE(VecNear(q * kUp, expectedUp, 1e-5f));
    }
    EXPECT_TRUE(SameRotation(LookRotation(kRight), Euler(0, 90, 0)));
    // Forward tilted equally down and ahead is a pitch of +45, in line with positive pitch looking
    // down.
    EXPECT_TRUE(SameRotation(LookRotation({0, -1, 1}), Euler(45, 0, 0)));
    // Asking for right as the up direction rolls the object by -90, which is the same as 270.
    EXPECT_TRUE(SameRotation(LookRotation(kForward, kRight), Euler(0, 0, 270)));
}

TEST(Quaternion, LookRotationDegenerateInputs) {
    // A zero forward gives no direction to face, so the result is the identity instead of NaN.
    EXPECT_EQ(LookRotation(glm::vec3(0.0f)), kIdentity);
    // Along up there is no up plane: the shortest turn onto forward, finite and exact.
    EXPECT_TRUE(SameRotation(LookRotation({0, -5, 0}), Euler(90, 0, 0)));
    const glm::quat up = LookRotation(kUp);
    EXPECT_TRUE(VecNear(up * kForward, kUp, 1e-6f));
    // A zero up vector gives no plane either, yet the result must still face the requested way.
    EXPECT_TRUE(VecNear(LookRotation(kRight, glm::vec3(0.0f)) * kForward, kRight, 1e-6f));
}

TEST(Quaternion, SlerpTakesTheShorterArcAndClampsT) {
    const glm::quat a = Euler(0, 0, 0);
    const glm::quat b = Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.5f), Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.25f), Euler(0, 22.5f, 0)));
    // Slerp limits t to [0, 1], so 2 and -1 end on b and a. The unclamped form runs on: 90 degrees
    // times 2 is 180, and times -0.5 is -45.
    EXPECT_TRUE(SameRotation(Slerp(a, b, 2.0f), b));
    EXPECT_TRUE(SameRotation(Slerp(a, b, -1.0f), a));
    EXPECT_TRUE(SameRotation(SlerpUnclamped(a, b, 2.0f), Euler(0, 180, 0)));
    EXPECT_TRUE(SameRotation(SlerpUnclamped(a, b, -0.5f), Euler(0, -45, 0)));

    // 10 and 350 degrees meet at 0, not 180, whichever sign the second quaternion carries.
    EXPECT_TRUE(SameRotation(Slerp(Euler(0, 10, 0), Euler(0, 350, 0), 0.5f), kIdentity));
    // Negating the second quaternion changes the sign of the dot product but not the rotation, so
    // that sign has to be handled before blending.
    EXPECT_TRUE(SameRotation(Slerp(Euler(0, 10, 0), -Euler(0, 350, 0), 0.5f), kIdentity));
    // Nearly equal rotations do not divide by a vanishing sine.
    const glm::quat near = Slerp(a, Euler(0, 1e-4f, 0), 0.5f);
    EXPECT_FALSE(std::isnan(near.w));
    EXPECT_TRUE(SameRotation(near, Euler(0, 0.5e-4f, 0), 1e-5f));
}

TEST(Quaternion, LerpIsNormalisedAndClamped) {
    const glm::quat a = Euler(0, 0, 0);
    const glm::quat b = Euler(0, 120, 0);
    // Blending the components alone would shorten the quaternion: halfway to a yaw of 120 its
    // length would be about 0.87. The result must therefore be scaled back to 1.
    for (float t : {0.1f, 0.5f, 0.9f}) {
        const glm::quat q = Lerp(a, b, t);
        EXPECT_NEAR(glm::length(glm::vec4(q.x, q.y, q.z, q.w)), 1.0f, 1e-6f);
        // Still a pure yaw between the two.
        EXPECT_TRUE(VecNear(q * kUp, kUp, 1e-5f));
    }
    // Only the midpoint is compared with an exact angle. By symmetry it lies at half of 120, while
    // at other values of t a normalised blend does not turn in equal steps.
    EXPECT_TRUE(SameRotation(Lerp(a, b, 0.5f), Euler(0, 60, 0)));
    EXPECT_TRUE(SameRotation(Lerp(a, b, 3.0f), b));
    EXPECT_TRUE(SameRotation(Lerp(Euler(0, 10, 0), -Euler(0, 350, 0), 0.5f), kIdentity));
}

TEST(Quaternion, AngleBetweenRotations) {
    EXPECT_NEAR(Angle(kIdentity, Euler(0, 90, 0)), 90.0f, 1e-4f);
    EXPECT_NEAR(Angle(Euler(0, 10, 0), Euler(0, 350, 0)), 20.0f, 1e-3f);
    // A quaternion and its negation are the same rotation, so the angle between them is 0 and not
    // a full turn.
    EXPECT_NEAR(Angle(Euler(30, 0, 0), -Euler(30, 0, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(Angle(kIdentity, Euler(0, 180, 0)), 180.0f, 1e-4f);
    // The cosine of half of 0.01 degrees rounds to 1 in float, so an arc cosine alone would report
    // 0 here.
    EXPECT_NEAR(Angle(kIdentity, AngleAxis(0.01f, kUp)), 0.01f, 1e-5f);
}

TEST(Quaternion, RotateTowardsStepsAndStops) {
    const glm::quat from = kIdentity;
    const glm::quat to = Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(RotateTowards(from, to, 30.0f), Euler(0, 30, 0)));
    // The remaining 90 degrees fit within the step of 120, so the target itself comes back, equal
    // in every component.
    EXPECT_EQ(RotateTowards(from, to, 120.0f), to);
    // A negative step turns away from the target. It stops at the opposite rotation, 180 degrees
    // off, so even -1000 does not come round to the target again.
    EXPECT_TRUE(SameRotation(RotateTowards(from, to, -30.0f), Euler(0, -30, 0)));
    EXPECT_NEAR(Angle(RotateTowards(from, to, -1000.0f), to), 180.0f, 1e-3f);
    EXPECT_EQ(RotateTowards(to, to, 5.0f), to);
}

TEST(Quaternion, FromToRotationAndAngleAxis) {
    struct Case {
        glm::vec3 from;
        glm::vec3 to;
    };
    // Three of the pairs point in opposite directions. Their cross product is zero, so the turning
    // axis has to be chosen some other way.
    const Case cases[] = {
        {kForward, kRight}, {{0, 0, 2}, {0, 3, 3}}, {kForward, -kForward}, {kUp, -kUp}, {{1, 2, 3}, {-1, -2, -3}},
        {{1, 2, 3}, {3, -1, 0.5f}},
    };
    for (const Case& c : cases) {
        const glm::quat q = FromToRotation(c.from, c.to);
        EXPECT_TRUE(VecNear(q * glm::normalize(c.from), glm::normalize(c.to), 1e-5f));
    }
    EXPECT_TRUE(SameRotation(FromToRotation(kForward, kRight), Euler(0, 90, 0)));
    // Turning a horizontal direction around is a yaw.
    EXPECT_TRUE(SameRotation(FromToRotation(kForward, -kForward), Euler(0, 180, 0)));
    // With a zero vector there is no direction to turn from, and the result is the identity.
    EXPECT_EQ(FromToRotation(glm::vec3(0.0f), kRight), kIdentity);

    // The axis has length 2 and must be normalised first; otherwise the quaternion would be too
    // long. A zero axis can't be normalised and gives the identity.
    EXPECT_TRUE(SameRotation(AngleAxis(90, {0, 2, 0}), Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(AngleAxis(-45, kRight), Euler(-45, 0, 0)));
    EXPECT_EQ(AngleAxis(30, glm::vec3(0.0f)), kIdentity);
    // Exact angles give exact components rather than float noise.
    EXPECT_EQ(Euler(0, 180, 0).w, 0.0f);
}

TEST(Quaternion, InverseUndoesTheRotation) {
    const glm::quat q = Euler(25, -70, 140);
    const glm::vec3 v(1, -2, 3);
    // The three angles differ and none is a right angle, so an inverse that mixed up a component
    // or a sign would not bring the vector back.
    EXPECT_TRUE(VecNear(Inverse(q) * (q * v), v, 1e-5f));
    EXPECT_TRUE(SameRotation(Inverse(q) * q, kIdentity));
}

}  // namespace
}  // namespace platform
