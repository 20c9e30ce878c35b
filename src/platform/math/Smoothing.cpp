/*
 * Moves a value one time step toward a target as a damped spring, for a number, an angle or a
 * vector. A call is checked by CanStep, bounded by the speed limit, damped, and snapped to the
 * target if it would pass it. The only state is the velocity the caller holds, which has to come
 * back on the next call.
 */
#include "platform/math/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr float kMinSmoothTime = 0.0001f;

bool IsFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Common guard: true when the step may run. Resets a broken velocity so later calls can go on.
template <typename Value>
bool CanStep(bool inputsFinite, Value& velocity, bool velocityFinite, float smoothTime, float deltaTime,
             float maxSpeed) {
    // Tested first, so a broken velocity is cleared even when other inputs are bad too.
    if (!velocityFinite) {
        velocity = Value(0.0f);
        return false;
    }
    if (!inputsFinite || !std::isfinite(smoothTime) || !std::isfinite(deltaTime) || std::isnan(maxSpeed)) return false;
    return deltaTime > 0.0f;
}

// Rational approximation of exp(-x) used by the damping.
float DampingFactor(float x) {
    // For x of 0 or more the divisor is at least 1, so the factor stays at or below 1 however long
    // the step; x = 0.2 gives about 0.819.
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

}  // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    if (!CanStep(std::isfinite(current) && std::isfinite(target), velocity, std::isfinite(velocity), smoothTime,
                 deltaTime, maxSpeed)) {
        return current;
    }
    // The floor keeps omega finite and stops an infinite maxSpeed times a zero time from making
    // maxChange NaN.
    smoothTime = std::max(kMinSmoothTime, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float k = DampingFactor(x);
    const float maxChange = std::max(maxSpeed, 0.0f) * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * k;
    float result = (current - change) + (change + temp) * k;
    // Both sides agree once the result is past the target: from 0 to 10, a result of 10.2 gives
    // true and true, so it becomes 10.
    if ((target - current > 0.0f) == (result - target > 0.0f)) {
        result = target;
        velocity = 0.0f;
    }
    return result;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
    // Leave non-finite input to SmoothDamp's guard rather than feeding it to DeltaAngle.
    if (std::isfinite(current) && std::isfinite(target)) target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float deltaTime, float maxSpeed) {
    if (!CanStep(IsFinite(current) && IsFinite(target), velocity, IsFinite(velocity), smoothTime, deltaTime,
                 maxSpeed)) {
        return current;
    }
    smoothTime = std::max(kMinSmoothTime, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float k = DampingFactor(x);
    const float maxChange = std::max(maxSpeed, 0.0f) * smoothTime;
    glm::vec3 change = current - target;
    const float sqrChange = glm::dot(change, change);
    // An infinite limit fails this test, and a zero change does too, so the division has a nonzero
    // length.
    if (sqrChange > maxChange * maxChange) change = change / std::sqrt(sqrChange) * maxChange;
    const glm::vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * k;
    glm::vec3 result = (current - change) + (change + temp) * k;
    if (glm::dot(target - current, result - target) > 0.0f) {
        result = target;
        velocity = glm::vec3(0.0f);
    }
    return result;
}

}  // namespace platform
