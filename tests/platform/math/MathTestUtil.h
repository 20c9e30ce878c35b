/*
 * Helpers for the math tests: printers for vectors and rotations, and comparisons with a tolerance
 * that explain a mismatch in their failure message.
 */
#pragma once

#include <cmath>
#include <ostream>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include "platform/math/Quaternion.h"

namespace glm {
// Lets GoogleTest print vectors and rotations in failure messages.
inline void PrintTo(const vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
// Has to stay in namespace glm, because GoogleTest finds PrintTo through the namespace of its
// argument.
inline void PrintTo(const quat& q, std::ostream* os) {
    *os << "quat(w " << q.w << ", x " << q.x << ", y " << q.y << ", z " << q.z << ")";
}
}  // namespace glm

namespace platform::test {

inline ::testing::AssertionResult VecNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    // Each component is checked by itself, so the error along a diagonal may exceed the tolerance.
    // A NaN fails, since comparing it gives false.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "got (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected (" << expected.x << ", "
            << expected.y << ", " << expected.z << ") within " << tolerance;
    return failure;
}

// Same rotation (q and -q are the same one), within toleranceDegrees.
inline ::testing::AssertionResult SameRotation(const glm::quat& actual, const glm::quat& expected,
                                               float toleranceDegrees = 1e-3f) {
    const float angle = Angle(actual, expected);
    if (angle <= toleranceDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

// Angles equal modulo 360.
inline ::testing::AssertionResult SameAngle(float actual, float expected, float tolerance = 1e-3f) {
    // std::remainder goes to the nearest multiple, so the result lies within 180 either way: 359
    // against 1 gives 358, which becomes -2 and then a difference of 2.
    const float difference = std::fabs(std::remainder(actual - expected, 360.0f));
    if (difference <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not " << expected << " (mod 360) within " << tolerance;
}

}  // namespace platform::test
