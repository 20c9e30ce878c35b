/*
 * Reduces a mesh by vertex clustering. One pass finds the bounds, the next adds each vertex to the
 * cluster of its grid cell, and the clusters' averages become the new vertices, in order of first
 * use. Triangles are then rewritten through the vertex-to-cluster table.
 */
#include "platform/desktop/MeshDetail.h"

#include <algorithm>
#include <unordered_map>

#include <glm/glm.hpp>

namespace platform {

std::shared_ptr<Mesh> SimplifiedMesh(const Mesh& mesh, int cellsPerAxis) {
    auto coarse = std::make_shared<Mesh>();
    coarse->name = mesh.name + " (far)";
    if (mesh.vertices.empty() || cellsPerAxis < 1) return coarse;
    glm::vec3 low = mesh.vertices.front(), high = low;
    for (const glm::vec3& v : mesh.vertices) {
        low = glm::min(low, v);
        high = glm::max(high, v);
    }
    // The floor keeps a flat mesh, whose extent is 0 along one axis, from dividing by zero below.
    const glm::vec3 cell = glm::max((high - low) / static_cast<float>(cellsPerAxis), glm::vec3(1e-6f));
    const int last = cellsPerAxis - 1;

    struct Cluster {
        glm::vec3 position{0.0f};
        glm::vec3 normal{0.0f};
        int count = 0;
    };
    std::vector<Cluster> clusters;
    std::unordered_map<int64_t, int> clusterOfCell;
    std::vector<int> clusterOfVertex(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        // The clamp pulls the upper bound into the last cell: from 0 to 10 with 5 cells, a vertex
        // at 10 gives 5 and becomes 4.
        const glm::ivec3 c = glm::clamp(glm::ivec3((mesh.vertices[i] - low) / cell), glm::ivec3(0), glm::ivec3(last));
        // Unique per cell, as each coordinate is below last + 1: with 5 cells, (1, 2, 3) gives 38.
        const int64_t key = (static_cast<int64_t>(c.x) * (last + 1) + c.y) * (last + 1) + c.z;
        auto [it, added] = clusterOfCell.try_emplace(key, static_cast<int>(clusters.size()));
        if (added) clusters.emplace_back();
        Cluster& cluster = clusters[static_cast<size_t>(it->second)];
        cluster.position += mesh.vertices[i];
        if (i < mesh.normals.size()) cluster.normal += mesh.normals[i];
        ++cluster.count;
        clusterOfVertex[i] = it->second;
    }
    for (const Cluster& cluster : clusters) {
        coarse->vertices.push_back(cluster.position / static_cast<float>(cluster.count));
        const float length = glm::length(cluster.normal);
        // Missing normals, or opposite ones that cancel out, fall back to straight up.
        coarse->normals.push_back(length > 1e-6f ? cluster.normal / length : glm::vec3(0, 1, 0));
    }
    const size_t vertexCount = mesh.vertices.size();
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        int corner[3];
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            const int index = mesh.triangles[t + static_cast<size_t>(k)];
            valid = valid && index >= 0 && static_cast<size_t>(index) < vertexCount;
            corner[k] = valid ? clusterOfVertex[static_cast<size_t>(index)] : 0;
        }
        // Drops triangles with an index out of range, or with two corners merged into one cluster.
        if (!valid || corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2]) continue;
        coarse->triangles.insert(coarse->triangles.end(), {corner[0], corner[1], corner[2]});
    }
    return coarse;
}

}  // namespace platform
