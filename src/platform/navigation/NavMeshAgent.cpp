/*
 * Keeps one agent's movement settings and hands its commands to the World's NavMesh, which does
 * the walking. Enabling registers the agent, while disabling or destroying it unregisters it. A
 * null navMesh_ means the agent is not registered: setters then only store their values, queries
 * answer with neutral results, and SetDestination and Warp warn and return false.
 */
#include "platform/navigation/NavMeshAgent.h"

#include <cmath>

#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"

namespace platform {

NavMeshAgent::~NavMeshAgent() {
    // The NavMesh lists its agents as raw pointers, so an agent that dies while registered must
    // take itself off that list.
    if (navMesh_) navMesh_->Unregister(*this);
}

void NavMeshAgent::OnEnable() { world().GetService<NavMesh>().Register(*this); }

void NavMeshAgent::OnDisable() {
    if (navMesh_) navMesh_->Unregister(*this);
}

// NaN and infinities fail as well as negatives; allowZero lets a speed of 0 through while a radius
// of 0 is refused.
bool NavMeshAgent::CheckPositive(float value, const char* what, bool allowZero) const {
    if (std::isfinite(value) && (value > 0.0f || (allowZero && value == 0.0f))) return true;
    world().GetLog().Warning(std::string("NavMeshAgent ") + what + " on '" + name() + "' must be " +
                             (allowZero ? "0 or more" : "above 0") + "; it was left unchanged.");
    return false;
}

void NavMeshAgent::ParametersChanged() {
    if (navMesh_) navMesh_->ApplyParameters(*this);
}

void NavMeshAgent::SetSpeed(float speed) {
    if (!CheckPositive(speed, "speed", true)) return;
    speed_ = speed;
    ParametersChanged();
}

void NavMeshAgent::SetAcceleration(float acceleration) {
    if (!CheckPositive(acceleration, "acceleration", true)) return;
    acceleration_ = acceleration;
    ParametersChanged();
}

void NavMeshAgent::SetAngularSpeed(float degreesPerSecond) {
    if (!CheckPositive(degreesPerSecond, "angular speed", true)) return;
    angularSpeed_ = degreesPerSecond;
}

void NavMeshAgent::SetStoppingDistance(float distance) {
    if (!CheckPositive(distance, "stopping distance", true)) return;
    stoppingDistance_ = distance;
}

void NavMeshAgent::SetRadius(float radius) {
    if (!CheckPositive(radius, "radius", false)) return;
    radius_ = radius;
    ParametersChanged();
}

void NavMeshAgent::SetHeight(float height) {
    if (!CheckPositive(height, "height", false)) return;
    height_ = height;
    ParametersChanged();
}

bool NavMeshAgent::SetDestination(const glm::vec3& destination) {
    if (!navMesh_) {
        world().GetLog().Warning("NavMeshAgent on '" + name() + "' is not active; SetDestination ignored.");
        return false;
    }
    return navMesh_->SetDestination(*this, destination);
}

// Without a NavMesh the flag is only stored, so IsStopped already reports it before the agent is
// enabled.
void NavMeshAgent::SetIsStopped(bool stopped) {
    if (navMesh_) {
        navMesh_->Stop(*this, stopped);
    } else {
        stopped_ = stopped;
    }
}

void NavMeshAgent::ResetPath() {
    if (navMesh_) {
        navMesh_->ResetPath(*this);
    } else {
        hasPath_ = false;
    }
}

bool NavMeshAgent::Warp(const glm::vec3& position) {
    if (!navMesh_) {
        world().GetLog().Warning("NavMeshAgent on '" + name() + "' is not active; Warp ignored.");
        return false;
    }
    return navMesh_->Warp(*this, position);
}

bool NavMeshAgent::PathPending() const { return navMesh_ && navMesh_->PathPending(*this); }

float NavMeshAgent::GetRemainingDistance() const {
    if (!navMesh_) return 0.0f;
    return navMesh_->RemainingDistance(*this);
}

// The version test cheaply rules out an untouched pose. A changed version may be a mere turn, so
// the position must also differ by more than 0.1 mm: a 1 mm shift gives 1e-6, above the 1e-8 limit
// on the squared distance.
bool NavMeshAgent::MovedByCode() const {
    if (transform().PoseVersion() == seenVersion_) return false;
    const glm::vec3 delta = transform().GetPosition() - seenPosition_;
    return glm::dot(delta, delta) > 1e-8f;
}

bool NavMeshAgent::IsOnNavMesh() const { return crowdIndex_ >= 0; }

}  // namespace platform
