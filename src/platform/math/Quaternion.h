#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

// Rotation helpers with the engine's conventions: y up, +z forward, +x right. A positive angle about
// an axis follows glm's rotation sense, which gives: a positive yaw turns +z toward +x, a positive
// pitch turns +z toward -y (looks down), a positive roll turns +x toward +y. Euler angles are in
// degrees and are applied Z first, then X, then Y: Euler(x, y, z) = qY * qX * qZ.
namespace platform {

glm::quat Euler(float x, float y, float z);
glm::quat Euler(const glm::vec3& degrees);
// Euler angles of q in degrees, each in [0, 360), such that Euler(EulerAngles(q)) is q's rotation.
// The pitch comes out in [0, 90] or [270, 360); at a pitch of +-90 degrees the roll is folded into
// the yaw and reads 0.
glm::vec3 EulerAngles(const glm::quat& q);

// Rotation of degrees about axis (normalised here); identity for a zero axis.
glm::quat AngleAxis(float degrees, const glm::vec3& axis);

// Rotation whose forward (+z) is along forward and whose up lies in the plane of forward and up.
// A zero forward gives identity; a forward parallel to up (or a zero up) gives the shortest turn from
// +z to forward.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0.0f, 1.0f, 0.0f));

// Spherical interpolation along the shorter arc, t clamped to [0, 1].
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t);
// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
glm::quat Lerp(const glm::quat& a, const glm::quat& b, float t);
glm::quat LerpUnclamped(const glm::quat& a, const glm::quat& b, float t);

// Angle in degrees of the rotation that takes a to b, in [0, 180].
float Angle(const glm::quat& a, const glm::quat& b);
// Turns from toward to by at most maxDegreesDelta, stopping at to; a negative step turns away, at
// most until the two are 180 degrees apart.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta);
glm::quat Inverse(const glm::quat& q);
// Shortest rotation that turns the direction from onto the direction to; identity for a zero vector.
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);
// q applied to v (the same as q * v).
glm::vec3 Rotate(const glm::quat& q, const glm::vec3& v);

}  // namespace platform
