/*
 * Keeps a body's settings and passes each accepted change on to the physics world. The code turns
 * on physics_: while it is set, settings are pushed into the simulation and velocities are read
 * from it; while it is null, they stay in the fields here. Numeric input is checked before
 * anything is stored, so a rejected call logs a warning and leaves the body as it was.
 * MovePosition and MoveRotation only record a target pose.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

namespace {
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

Rigidbody::~Rigidbody() {
    if (physics_) physics_->Unregister(*this);
}

void Rigidbody::OnEnable() { world().GetService<PhysicsWorld>().Register(*this); }

void Rigidbody::OnDisable() {
    if (physics_) physics_->Unregister(*this);
}

// The text in what names the rejected quantity in the warning. Callers return on false, before any
// state changes.
bool Rigidbody::CheckFinite(const glm::vec3& v, const char* what) const {
    if (Finite(v)) return true;
    world().GetLog().Warning(std::string("Rigidbody ") + what + " on '" + name() + "' must be finite; ignored.");
    return false;
}

void Rigidbody::SetMass(float mass) {
    // The finite test is needed because NaN <= 0 is false, so NaN would pass the range test alone.
    if (!std::isfinite(mass) || mass <= 0.0f) {
        world().GetLog().Warning("Rigidbody mass on '" + name() + "' must be above 0; it was left unchanged.");
        return;
    }
    mass_ = mass;
    if (physics_) physics_->ApplyBodySettings(*this);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    useGravity_ = useGravity;
    if (physics_) physics_->ApplyBodySettings(*this);
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
    // This switch goes through Rebuild rather than ApplyBodySettings, so setting the same value
    // again returns early and spares the rebuild.
    if (isKinematic_ == isKinematic) return;
    isKinematic_ = isKinematic;
    if (physics_) physics_->Rebuild(*this);
}

void Rigidbody::SetDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0.0f) {
        world().GetLog().Warning("Rigidbody drag on '" + name() + "' must be 0 or more; it was left unchanged.");
        return;
    }
    drag_ = drag;
    if (physics_) physics_->ApplyBodySettings(*this);
}

void Rigidbody::SetAngularDrag(float angularDrag) {
    if (!std::isfinite(angularDrag) || angularDrag < 0.0f) {
        world().GetLog().Warning("Rigidbody angular drag on '" + name() + "' must be 0 or more; it was left unchanged.");
        return;
    }
    angularDrag_ = angularDrag;
    if (physics_) physics_->ApplyBodySettings(*this);
}

void Rigidbody::SetConstraints(uint32_t constraints) {
    // Bits outside kFreezeAll are dropped, so GetConstraints may return less than was passed in.
    constraints_ = constraints & kFreezeAll;
    if (physics_) physics_->ApplyBodySettings(*this);
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    // Touches the rotation bits only; position constraints set earlier stay.
    SetConstraints(freeze ? (constraints_ | kFreezeRotation) : (constraints_ & ~kFreezeRotation));
}

glm::vec3 Rigidbody::GetVelocity() const { return physics_ ? physics_->GetVelocity(*this) : velocity_; }

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    if (!CheckFinite(velocity, "velocity")) return;
    if (physics_) {
        physics_->SetVelocity(*this, velocity);
    } else {
        velocity_ = velocity;
    }
}

glm::vec3 Rigidbody::GetAngularVelocity() const {
    return physics_ ? physics_->GetAngularVelocity(*this) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& angularVelocity) {
    if (!CheckFinite(angularVelocity, "angular velocity")) return;
    if (physics_) {
        physics_->SetAngularVelocity(*this, angularVelocity);
    } else {
        angularVelocity_ = angularVelocity;
    }
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    // The value is checked first, so a bad force warns even on an unregistered body. A good one is
    // then dropped, not stored as a velocity would be.
    if (!CheckFinite(force, "force") || !physics_) return;
    physics_->AddForce(*this, force, mode);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (!CheckFinite(torque, "torque") || !physics_) return;
    physics_->AddTorque(*this, torque, mode);
}

void Rigidbody::MovePosition(const glm::vec3& position) {
    if (!CheckFinite(position, "position")) return;
    movePosition_ = position;
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
    // This is the squared length, so the 1e-12 limit rejects lengths below 1e-6. For (0, 0, 0, 2)
    // it is 4, and w is stored as 1. Components near 1e20 overflow to infinity and are rejected
    // too.
    const float n = glm::dot(glm::vec4(rotation.x, rotation.y, rotation.z, rotation.w),
                             glm::vec4(rotation.x, rotation.y, rotation.z, rotation.w));
    if (!std::isfinite(n) || n < 1e-12f) {
        world().GetLog().Warning("Rigidbody rotation on '" + name() + "' must be a finite, non-zero quaternion; ignored.");
        return;
    }
    moveRotation_ = glm::normalize(rotation);
}

// A recorded target wins over the transform: after MovePosition to (1, 0, 0) this returns (1, 0,
// 0) for as long as movePosition_ is set.
glm::vec3 Rigidbody::GetPosition() const { return movePosition_ ? *movePosition_ : transform().GetPosition(); }

glm::quat Rigidbody::GetRotation() const { return moveRotation_ ? *moveRotation_ : transform().GetRotation(); }

}  // namespace platform
