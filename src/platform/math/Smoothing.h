#pragma once

#include <glm/vec3.hpp>

#include "platform/math/MathUtil.h"

// Critically damped smoothing toward a target. The caller keeps the velocity between calls and passes
// the frame's time step. smoothTime is roughly the time to reach the target; it is never taken below
// 0.0001 s. maxSpeed limits the change considered in one call to maxSpeed * smoothTime (a negative
// maxSpeed counts as 0).
//
// A result that would pass the target is the target, with the velocity reset to 0. A time step that is
// not positive, or any non-finite input, leaves the value where it is (a non-finite velocity is reset
// to 0 so the state recovers); +infinity is allowed for maxSpeed.
namespace platform {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = kInfinity);

// Angles in degrees, along the shorter way round. The result is not wrapped: smoothing from 350 to 10
// runs up through 360.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed = kInfinity);

// The vector as a whole: the speed limit bounds the length of the change, and passing the target is
// judged along the direction from current to target.
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float deltaTime, float maxSpeed = kInfinity);

}  // namespace platform
