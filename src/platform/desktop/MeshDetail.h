#pragma once

#include <memory>

#include "platform/render/Material.h"

namespace platform {

// A coarser copy of a mesh for drawing it far away: vertices are merged per cell of a grid laid over
// the mesh's bounds (`cellsPerAxis` cells along each side), with their normals averaged, and the
// triangles that collapse are dropped. Faces keep their winding.
std::shared_ptr<Mesh> SimplifiedMesh(const Mesh& mesh, int cellsPerAxis);

}  // namespace platform
