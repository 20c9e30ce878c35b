#include "platform/math/Quaternion.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "platform/math/MathUtil.h"

// The work is done in double and the result rounded once to float.
namespace platform {

namespace {

constexpr double kDeg2RadD = 3.14159265358979323846 / 180.0;
constexpr double kRad2DegD = 180.0 / 3.14159265358979323846;

glm::dquat ToDouble(const glm::quat& q) {
    return glm::dquat(q.w, q.x, q.y, q.z);
}

glm::quat ToFloat(const glm::dquat& q) {
    return glm::quat(static_cast<float>(q.w), static_cast<float>(q.x), static_cast<float>(q.y),
                     static_cast<float>(q.z));
}

glm::dquat Identity() {
    return glm::dquat(1.0, 0.0, 0.0, 0.0);
}

// Unit quaternion, or identity for a zero one.
glm::dquat NormalizedOrIdentity(const glm::dquat& q) {
    const double length = std::sqrt(glm::dot(q, q));
    if (!(length > 0.0)) return Identity();
    return q / length;
}

// Sine and cosine of an angle in degrees, exact at multiples of 90: the angle is reduced to the
// nearest quarter turn first, so 180 degrees gives a cosine of exactly -1 and a sine of exactly 0.
void SinCosDegrees(double degrees, double& s, double& c) {
    const double quarters = std::nearbyint(degrees / 90.0);
    const double rest = (degrees - quarters * 90.0) * kDeg2RadD;
    const double sr = std::sin(rest);
    const double cr = std::cos(rest);
    double quadrant = std::fmod(quarters, 4.0);
    if (quadrant < 0.0) quadrant += 4.0;
    switch (static_cast<int>(quadrant)) {
        case 0: s = sr; c = cr; break;
        case 1: s = cr; c = -sr; break;
        case 2: s = -sr; c = -cr; break;
        default: s = -cr; c = sr; break;
    }
}

glm::dquat AxisRotation(double degrees, const glm::dvec3& unitAxis) {
    double s;
    double c;
    SinCosDegrees(degrees * 0.5, s, c);
    return glm::dquat(c, unitAxis.x * s, unitAxis.y * s, unitAxis.z * s);
}

glm::dquat EulerD(double x, double y, double z) {
    return AxisRotation(y, {0.0, 1.0, 0.0}) * AxisRotation(x, {1.0, 0.0, 0.0}) * AxisRotation(z, {0.0, 0.0, 1.0});
}

float WrapDegrees(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    float result = static_cast<float>(wrapped);
    // A tiny negative angle wraps to just under 360, which rounds to 360 itself in float.
    if (result >= 360.0f || result == 0.0f) result = 0.0f;
    return result;
}

// 180 degrees about an axis perpendicular to the unit vector a, preferring the vertical axis so that
// turning around a horizontal direction is a yaw.
glm::dquat HalfTurnAround(const glm::dvec3& a) {
    glm::dvec3 candidate(0.0, 1.0, 0.0);
    if (std::fabs(glm::dot(a, candidate)) > 0.9) candidate = glm::dvec3(1.0, 0.0, 0.0);
    const glm::dvec3 axis = glm::normalize(candidate - a * glm::dot(a, candidate));
    return glm::dquat(0.0, axis.x, axis.y, axis.z);
}

glm::dquat FromToD(const glm::dvec3& from, const glm::dvec3& to) {
    const double fromLength = glm::length(from);
    const double toLength = glm::length(to);
    if (!(fromLength > 0.0) || !(toLength > 0.0)) return Identity();
    const glm::dvec3 a = from / fromLength;
    const glm::dvec3 b = to / toLength;
    const double d = glm::dot(a, b);
    if (1.0 + d < 1e-12) return HalfTurnAround(a);
    // Half-way construction: (1 + cos, sin * axis) normalised is the rotation by the full angle.
    const glm::dvec3 c = glm::cross(a, b);
    return NormalizedOrIdentity(glm::dquat(1.0 + d, c.x, c.y, c.z));
}

// b, or -b when that is nearer to a: both are the same rotation, and the nearer one gives the
// shorter arc.
glm::dquat NearerSign(const glm::dquat& a, const glm::dquat& b) {
    return glm::dot(a, b) < 0.0 ? -b : b;
}

glm::dquat NlerpD(const glm::dquat& a, const glm::dquat& b, double t) {
    return NormalizedOrIdentity(a * (1.0 - t) + b * t);
}

glm::dquat SlerpD(const glm::dquat& a, const glm::dquat& b, double t) {
    // Angle between the two unit 4D vectors, accurate even when they nearly coincide.
    const double theta = 2.0 * std::atan2(glm::length(a - b), glm::length(a + b));
    const double s = std::sin(theta);
    if (s < 1e-9) return NlerpD(a, b, t);
    const double wa = std::sin((1.0 - t) * theta) / s;
    const double wb = std::sin(t * theta) / s;
    return NormalizedOrIdentity(a * wa + b * wb);
}

}  // namespace

glm::quat Euler(float x, float y, float z) {
    return ToFloat(EulerD(x, y, z));
}

glm::quat Euler(const glm::vec3& degrees) {
    return Euler(degrees.x, degrees.y, degrees.z);
}

glm::vec3 EulerAngles(const glm::quat& q) {
    // With R = Ry * Rx * Rz (columns are glm's first index):
    //   m[2][1] = -sin x, m[0][1] = cos x sin z, m[1][1] = cos x cos z,
    //   m[2][0] = sin y cos x, m[2][2] = cos y cos x; and with z = 0, m[0][0] = cos y, m[0][2] = -sin y.
    const glm::dmat3 m = glm::mat3_cast(NormalizedOrIdentity(ToDouble(q)));
    const double cosX = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1]);
    const double x = std::atan2(-m[2][1], cosX);
    double y;
    double z;
    // Below this the roll and yaw share one axis (gimbal lock) and their split is only float noise.
    if (cosX > 1e-6) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0;
    }
    return glm::vec3(WrapDegrees(x * kRad2DegD), WrapDegrees(y * kRad2DegD), WrapDegrees(z * kRad2DegD));
}

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
    const glm::dvec3 a(axis);
    const double length = glm::length(a);
    if (!(length > 0.0)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return ToFloat(AxisRotation(degrees, a / length));
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const glm::dvec3 f(forward);
    const double forwardLength = glm::length(f);
    if (!(forwardLength > 0.0)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::dvec3 zAxis = f / forwardLength;
    const glm::dvec3 u(up);
    const double upLength = glm::length(u);
    glm::dvec3 xAxis = upLength > 0.0 ? glm::cross(u / upLength, zAxis) : glm::dvec3(0.0);
    const double xLength = glm::length(xAxis);
    if (xLength < 1e-6) return ToFloat(FromToD({0.0, 0.0, 1.0}, zAxis));
    xAxis /= xLength;
    const glm::dvec3 yAxis = glm::cross(zAxis, xAxis);
    return ToFloat(NormalizedOrIdentity(glm::quat_cast(glm::dmat3(xAxis, yAxis, zAxis))));
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
    const glm::dquat da = NormalizedOrIdentity(ToDouble(a));
    const glm::dquat db = NearerSign(da, NormalizedOrIdentity(ToDouble(b)));
    return ToFloat(SlerpD(da, db, t));
}

glm::quat Lerp(const glm::quat& a, const glm::quat& b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

glm::quat LerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
    const glm::dquat da = NormalizedOrIdentity(ToDouble(a));
    const glm::dquat db = NearerSign(da, NormalizedOrIdentity(ToDouble(b)));
    return ToFloat(NlerpD(da, db, t));
}

float Angle(const glm::quat& a, const glm::quat& b) {
    const glm::dquat r = glm::conjugate(NormalizedOrIdentity(ToDouble(a))) * NormalizedOrIdentity(ToDouble(b));
    const double vectorLength = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return static_cast<float>(2.0 * std::atan2(vectorLength, std::fabs(r.w)) * kRad2DegD);
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    float t = maxDegreesDelta / angle;
    if (t >= 1.0f) return to;
    t = std::max(t, -(180.0f - angle) / angle);
    return SlerpUnclamped(from, to, t);
}

glm::quat Inverse(const glm::quat& q) {
    return glm::inverse(q);
}

glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to) {
    return ToFloat(FromToD(glm::dvec3(from), glm::dvec3(to)));
}

glm::vec3 Rotate(const glm::quat& q, const glm::vec3& v) {
    return q * v;
}

}  // namespace platform
