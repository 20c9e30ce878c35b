#pragma once

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

// Scalar and vector helpers with the engine's conventions: y up, +z forward, +x right, angles in
// degrees, 32-bit floats throughout.
namespace platform {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float Deg2Rad = kPi / 180.0f;
inline constexpr float Rad2Deg = 57.29578f;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

float Clamp(float value, float min, float max);
int Clamp(int value, int min, int max);
float Clamp01(float value);

// a to b by t, t clamped to [0, 1].
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);

// t wrapped into [0, length).
float Repeat(float t, float length);
// t bounced between 0 and length.
float PingPong(float t, float length);
// Shortest signed difference from current to target in degrees, in (-180, 180].
float DeltaAngle(float current, float target);

// Steps current toward target by at most maxDelta without passing it.
float MoveTowards(float current, float target, float maxDelta);
// The same for angles in degrees, going the shorter way round.
float MoveTowardsAngle(float current, float target, float maxDelta);

// Equal within a relative tolerance of 1e-6 (and a tiny absolute floor near zero).
bool Approximately(float a, float b);
// 1 for zero and positive values, -1 for negative ones.
float Sign(float value);

// Nearest integer, halves going to the even neighbour.
int RoundToInt(float value);
int FloorToInt(float value);
int CeilToInt(float value);

// ---- vectors (2D and 3D) --------------------------------------------------------

template <glm::length_t L>
using FloatVec = glm::vec<L, float, glm::defaultp>;

template <glm::length_t L>
float SqrMagnitude(const FloatVec<L>& v) {
    return glm::dot(v, v);
}

template <glm::length_t L>
float Magnitude(const FloatVec<L>& v) {
    return std::sqrt(glm::dot(v, v));
}

// Unit vector along v; the zero vector for lengths not above 1e-5, where the direction is noise.
template <glm::length_t L>
FloatVec<L> Normalized(const FloatVec<L>& v) {
    const float length = Magnitude(v);
    if (length > 1e-5f) return v / length;
    return FloatVec<L>(0.0f);
}

template <glm::length_t L>
float Distance(const FloatVec<L>& a, const FloatVec<L>& b) {
    return Magnitude(a - b);
}

template <glm::length_t L>
FloatVec<L> Lerp(const FloatVec<L>& a, const FloatVec<L>& b, float t) {
    return a + (b - a) * Clamp01(t);
}

template <glm::length_t L>
FloatVec<L> LerpUnclamped(const FloatVec<L>& a, const FloatVec<L>& b, float t) {
    return a + (b - a) * t;
}

// v shortened to maxLength when longer.
template <glm::length_t L>
FloatVec<L> ClampMagnitude(const FloatVec<L>& v, float maxLength) {
    const float sqr = SqrMagnitude(v);
    if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
    return v;
}

// Steps current toward target by at most maxDistanceDelta without passing it.
template <glm::length_t L>
FloatVec<L> MoveTowards(const FloatVec<L>& current, const FloatVec<L>& target, float maxDistanceDelta) {
    const FloatVec<L> delta = target - current;
    const float sqr = SqrMagnitude(delta);
    if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + delta / std::sqrt(sqr) * maxDistanceDelta;
}

// Unsigned angle in degrees between two directions; 0 when either is (nearly) zero.
float Angle(const glm::vec3& from, const glm::vec3& to);
// Angle from -> to, signed like AngleAxis(angle, axis): a yaw from +z to +x about +y is +90.
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);
// v projected onto the line along onNormal; zero for a zero normal.
glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal);
// v with its part along planeNormal removed; v itself for a zero normal.
glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& planeNormal);

}  // namespace platform
