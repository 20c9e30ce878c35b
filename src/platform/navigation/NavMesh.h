#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

class World;
class NavMeshAgent;

// How the navigation mesh is built from the level's static colliders (lengths in metres).
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;
    float maxSlopeDegrees = 45.0f;
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    uint32_t layerMask = 0xFFFFFFFFu;  // layers whose static colliders count
    int maxAgents = 512;
};

// The navigation mesh of one World (Recast/Detour) and the crowd that moves its agents, reached
// with world.GetService<NavMesh>(). The mesh is built from the static solid colliders (those without
// a rigid body, leaving out agents' own) when a scene has loaded, and again on request; agents walk
// in each fixed step.
class NavMesh {
public:
    explicit NavMesh(World& world);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    NavMeshBuildSettings settings;

    // Builds now from the colliders present; false (with a warning) when nothing walkable came out.
    bool Build();
    // Builds again before the mesh is next used.
    void RequestRebuild();
    bool HasMesh() const;
    int PolygonCount() const;

    // The nearest point of the mesh within maxDistance of position.
    bool SamplePosition(const glm::vec3& position, glm::vec3* nearest, float maxDistance);
    // The corners of the shortest way over the mesh, start and end included; empty when there is none.
    std::vector<glm::vec3> CalculatePath(const glm::vec3& from, const glm::vec3& to);

    // Moves the agents by dt seconds (the frame hook calls it in each fixed step).
    void Update(float dt);

    // ---- used by agents ----
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    bool SetDestination(NavMeshAgent& agent, const glm::vec3& destination);
    void Stop(NavMeshAgent& agent, bool stopped);
    void ResetPath(NavMeshAgent& agent);
    bool Warp(NavMeshAgent& agent, const glm::vec3& position);
    void ApplyParameters(NavMeshAgent& agent);
    float RemainingDistance(const NavMeshAgent& agent) const;
    bool PathPending(const NavMeshAgent& agent) const;

    struct Impl;

private:
    void EnsureBuilt();
    bool Place(NavMeshAgent& agent);
    void Remove(NavMeshAgent& agent);
    void WarnOffMesh(NavMeshAgent& agent);
    void RequestTarget(NavMeshAgent& agent);

    World& world_;
    std::unique_ptr<Impl> impl_;
    std::vector<NavMeshAgent*> agents_;  // registration order
    bool buildPending_ = true;
    int hook_ = 0;
};

}  // namespace platform
