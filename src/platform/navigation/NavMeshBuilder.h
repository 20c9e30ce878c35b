#pragma once

// Turning level colliders into a Detour navigation mesh with Recast. Only navigation sources use it.

#include <memory>
#include <string>
#include <vector>

#include <DetourNavMesh.h>

#include "platform/navigation/NavMesh.h"

namespace platform {

class Collider;

namespace navigation_detail {

// Triangles of the level in world space, wound so that their normals point out of the solids.
struct LevelGeometry {
    std::vector<float> vertices;  // x, y, z per vertex
    std::vector<int> triangles;   // three vertex indices per triangle

    void AddCollider(const Collider& collider);
    bool Empty() const { return triangles.empty(); }
};

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

// The single-tile mesh, or nullptr with the reason in error.
NavMeshPtr BuildNavMesh(const LevelGeometry& geometry, const NavMeshBuildSettings& settings, std::string& error);

}  // namespace navigation_detail
}  // namespace platform
