#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace platform {

class NavMesh;

// Walks its object over the World's navigation mesh toward a destination, steered by the shared
// crowd. Only the client that sets destinations moves an agent; elsewhere it stays where code (or
// the network) puts it. Angular speed is in degrees per second.
class NavMeshAgent final : public Component {
public:
    ~NavMeshAgent() override;

    float GetSpeed() const { return speed_; }
    void SetSpeed(float speed);
    float GetAcceleration() const { return acceleration_; }
    void SetAcceleration(float acceleration);
    float GetAngularSpeed() const { return angularSpeed_; }
    void SetAngularSpeed(float degreesPerSecond);
    float GetStoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float distance);
    float GetRadius() const { return radius_; }
    void SetRadius(float radius);
    float GetHeight() const { return height_; }
    void SetHeight(float height);
    // Whether the agent turns its object to face where it walks.
    bool updateRotation = true;

    // Starts walking to the nearest point of the mesh at the destination. A destination off the mesh,
    // or an agent off the mesh, logs a warning and changes nothing (false).
    bool SetDestination(const glm::vec3& destination);
    glm::vec3 GetDestination() const { return destination_; }
    // A stopped agent brakes and keeps its destination until it is let go again.
    bool IsStopped() const { return stopped_; }
    void SetIsStopped(bool stopped);
    void ResetPath();
    // Moves the agent (and its object) to a point of the mesh at once.
    bool Warp(const glm::vec3& position);

    bool HasPath() const { return hasPath_; }
    bool PathPending() const;
    // Length of the rest of the way along the path (0 without a path).
    float GetRemainingDistance() const;
    glm::vec3 GetVelocity() const { return velocity_; }
    bool IsOnNavMesh() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavMesh;
    bool CheckPositive(float value, const char* what, bool allowZero) const;
    // Whether code put the object somewhere else since the crowd last saw it.
    bool MovedByCode() const;
    void ParametersChanged();

    float speed_ = 3.5f;
    float acceleration_ = 8.0f;
    float angularSpeed_ = 120.0f;
    float stoppingDistance_ = 0.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;

    NavMesh* navMesh_ = nullptr;
    int crowdIndex_ = -1;          // slot in the crowd, -1 while not placed on the mesh
    bool offMeshWarned_ = false;   // the one warning for the current stay off the mesh was given
    uint64_t seenVersion_ = ~0ull; // pose version last taken into or written from the crowd
    glm::vec3 seenPosition_{0.0f}; // and the position then: turning the object is no move
    bool driven_ = false;          // this client has given it a destination
    bool hasPath_ = false;
    bool arrived_ = false;
    bool stopped_ = false;
    glm::vec3 destination_{0.0f};
    glm::vec3 velocity_{0.0f};
};

}  // namespace platform
