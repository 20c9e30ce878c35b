/*
 * Stateless helpers for interpolating, wrapping, stepping and rounding numbers, and for angles and
 * projections of 3D vectors. The angle functions build on each other: Repeat wraps a difference
 * into one turn, DeltaAngle picks the shorter way round from it, and MoveTowardsAngle steps along
 * that. Zero ranges and near-zero vectors get fixed results instead of a division by zero.
 */
#include "platform/math/MathUtil.h"

#include <algorithm>

namespace platform {

float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

float InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    // Also works for a falling range: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75.
    return Clamp01((value - a) / (b - a));
}

float Repeat(float t, float length) {
    // The negated test also catches a NaN length.
    if (!(length > 0.0f)) return 0.0f;
    // Rounding the quotient down wraps negative input upward: -90 with length 360 gives -90 + 360
    // = 270.
    const float r = t - std::floor(t / length) * length;
    // Rounding can land a value just below a multiple of length on length itself; that is 0.
    if (r >= length || r < 0.0f) return 0.0f;
    return r;
}

float PingPong(float t, float length) {
    // One full bounce takes twice the length: t = 7 with length 5 gives r = 7 and a result of 5 -
    // 2 = 3.
    const float r = Repeat(t, length * 2.0f);
    return length - std::fabs(r - length);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // From 350 to 10 the wrapped difference is 20 and stays; from 10 to 350 it is 340 and becomes
    // -20.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    // Returns target as given, since current + delta may be a full turn away from it. From 350 to
    // 10, a step of 30 returns 10, while a step of 5 goes on to 355.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

bool Approximately(float a, float b) {
    // The floor keeps the tolerance above 0; without it the strict comparison below would fail for
    // two zeros.
    const float tolerance =
        std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::denorm_min() * 8.0f);
    return std::fabs(b - a) < tolerance;
}

float Sign(float value) {
    return value >= 0.0f ? 1.0f : -1.0f;
}

namespace {

// Out-of-range values saturate and NaN gives 0, instead of an undefined conversion.
int ToIntSaturated(float whole) {
    if (std::isnan(whole)) return 0;
    if (whole <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    // With a 32-bit int the maximum has no exact float and rounds up to 2147483648, so >= catches
    // the first value that would overflow the cast.
    if (whole >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(whole);
}

}  // namespace

int RoundToInt(float value) {
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    return ToIntSaturated(std::nearbyint(value));
}

int FloorToInt(float value) {
    // Rounds down before converting, so -1.5 gives -2, where a plain cast would give -1.
    return ToIntSaturated(std::floor(value));
}

int CeilToInt(float value) {
    return ToIntSaturated(std::ceil(value));
}

float Angle(const glm::vec3& from, const glm::vec3& to) {
    // The limit applies to the product of the squared lengths, not to either length alone. The
    // inputs need not be unit vectors, as their lengths scale both atan2 arguments equally.
    if (SqrMagnitude(from) * SqrMagnitude(to) < 1e-30f) return 0.0f;
    // atan2 keeps small angles accurate where acos of the dot product would not.
    return std::atan2(glm::length(glm::cross(from, to)), glm::dot(from, to)) * Rad2Deg;
}

float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
    // Sign counts 0 as positive, so exactly opposite directions give +180 whatever the axis.
    return Angle(from, to) * Sign(glm::dot(axis, glm::cross(from, to)));
}

glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal) {
    const float sqr = glm::dot(onNormal, onNormal);
    if (sqr < std::numeric_limits<float>::min()) return glm::vec3(0.0f);
    // Dividing by the squared length lets onNormal have any length: (3, 4, 0) onto (2, 0, 0) gives
    // a factor of 6 / 4 = 1.5 and the result (3, 0, 0).
    return onNormal * (glm::dot(v, onNormal) / sqr);
}

glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& planeNormal) {
    const float sqr = glm::dot(planeNormal, planeNormal);
    if (sqr < std::numeric_limits<float>::min()) return v;
    return v - planeNormal * (glm::dot(v, planeNormal) / sqr);
}

}  // namespace platform
