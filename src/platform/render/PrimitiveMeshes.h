#pragma once

#include <memory>

#include "platform/render/Material.h"

namespace platform {

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Plane };

// The stand-in shapes of the game's objects, sized like an engine's primitives: a box of 1 on each
// side, a sphere of diameter 1, a capsule and a cylinder 2 high and 1 wide, and a plane of 10 x 10
// facing up, all centred on the origin. Each shape is made once and shared; never change it.
std::shared_ptr<Mesh> PrimitiveMesh(PrimitiveType type);

}  // namespace platform
