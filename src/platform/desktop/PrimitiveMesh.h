#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Plane };

// Triangle mesh data on the CPU with unit-length normals. Windings are consistent per shape but the
// renderer does not cull, so no face orientation is relied on.
struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<uint32_t> indices;
};

// The stand-in shapes of the game's objects, sized like the engine's primitives: a box of 1 on each side,
// a sphere of diameter 1, a capsule of height 2 and diameter 1, a cylinder of height 2 and diameter 1,
// and a plane of 10 x 10 facing up, all centred on the origin.
MeshData MakePrimitive(PrimitiveType type);

}  // namespace platform
