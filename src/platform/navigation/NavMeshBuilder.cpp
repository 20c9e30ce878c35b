/*
 * Converts colliders into world-space triangles and runs them through Recast to get a Detour mesh.
 * AddCollider appends one shape at a time to the shared vertex and index arrays, with ShapeBuilder
 * keeping the indices and the winding right. BuildNavMesh then voxelises the triangles, filters
 * and shrinks the walkable surface, splits it into regions, outlines and polygons, and packs those
 * into a single tile. Each stage reads the result of the one before, so their order is fixed. A
 * failing stage fills error and returns nullptr, and the smart pointers free what was made so far.
 */
#include "platform/navigation/NavMeshBuilder.h"

#include <algorithm>
#include <cmath>

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace platform::navigation_detail {

namespace {

// Ring and segment counts of the round shapes: coarse, the agents' radius hides the facets.
constexpr int kSegments = 12;
// Counts the steps from pole to pole, so there are five rings between the poles, at 30, 60, 90,
// 120 and 150 degrees. It must stay even for a ring to fall on the equator, where the capsule is
// split.
constexpr int kRings = 6;
// Grids larger than this on a side get coarser cells, so a big level still builds in reasonable time.
constexpr int kMaxGridSide = 1500;

// Adds one shape to geometry. Callers use indices that start at 0 for the shape, and first, the
// number of vertices present before it, turns them into indices of the whole level. With 8
// vertices already there, local vertex 2 is stored as 10.
struct ShapeBuilder {
    LevelGeometry& geometry;
    glm::vec3 centre;
    int first;

    int Vertex(const glm::vec3& v) {
        geometry.vertices.insert(geometry.vertices.end(), {v.x, v.y, v.z});
        return static_cast<int>(geometry.vertices.size() / 3) - 1 - first;
    }
    glm::vec3 At(int i) const {
        const size_t k = static_cast<size_t>(first + i) * 3;
        return {geometry.vertices[k], geometry.vertices[k + 1], geometry.vertices[k + 2]};
    }
    // The shapes are convex: a triangle faces away from the centre.
    void Triangle(int a, int b, int c) {
        // Corners may come in either winding: if the normal points towards the centre, b and c are
        // swapped. The slope test in BuildNavMesh depends on this, since a floor whose normal
        // pointed down would not count as walkable. Triangles with almost no area, as in a box
        // flattened to zero height, have no usable normal and are dropped.
        const glm::vec3 pa = At(a), pb = At(b), pc = At(c);
        const glm::vec3 normal = glm::cross(pb - pa, pc - pa);
        if (glm::dot(normal, normal) < 1e-12f) return;
        if (glm::dot(normal, (pa + pb + pc) / 3.0f - centre) < 0.0f) std::swap(b, c);
        geometry.triangles.insert(geometry.triangles.end(), {first + a, first + b, first + c});
    }
};

}  // namespace

void LevelGeometry::AddCollider(const Collider& collider) {
    const Transform& t = collider.transform();
    // Sizes use the absolute scale, so that a mirrored object keeps positive extents. The centre
    // offset below keeps the sign, so that it lands on the mirrored side.
    const glm::vec3 scale = glm::abs(t.GetLossyScale());
    const glm::quat rotation = t.GetRotation();
    const glm::vec3 centre = t.GetPosition() + rotation * (collider.GetCenter() * t.GetLossyScale());
    // The vertex count is taken before this shape adds any, which makes it the offset of the
    // shape's first vertex.
    ShapeBuilder shape{*this, centre, static_cast<int>(vertices.size() / 3)};

    if (collider.Shape() == ColliderShape::Box) {
        const glm::vec3 half = collider.LocalHalfExtents() * scale;
        for (int i = 0; i < 8; ++i) {
            // Bits 0, 1 and 2 of i pick the sign of x, y and z: corner 5 (binary 101) is +x, -y,
            // +z. The face table below relies on this numbering and lists each face's corners in
            // order around its edge.
            const glm::vec3 corner((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
            shape.Vertex(centre + rotation * corner);
        }
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        for (const auto& f : faces) {
            shape.Triangle(f[0], f[1], f[2]);
            shape.Triangle(f[0], f[2], f[3]);
        }
        return;
    }

    // Spheres and capsules: rings of points around the axis, the capsule's halves pulled apart.
    float radius = collider.LocalHalfExtents().x * std::max({scale.x, scale.y, scale.z});
    float halfCylinder = 0.0f;
    glm::quat axisTurn(1, 0, 0, 0);
    if (collider.Shape() == ColliderShape::Capsule) {
        const auto& capsule = static_cast<const CapsuleCollider&>(collider);
        const int axis = capsule.GetDirection();
        // The radius follows the larger scale across the axis and the height follows the scale
        // along it. A capsule no taller than its own diameter gets halfCylinder 0 and comes out as
        // a sphere.
        radius = capsule.GetRadius() * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        halfCylinder = std::max(capsule.GetHeight() * scale[axis] * 0.5f - radius, 0.0f);
        // Points are laid out around the Y axis; these quarter turns carry +Y to +X or to +Z for
        // capsules lying along those axes.
        if (axis == 0) axisTurn = glm::angleAxis(-glm::half_pi<float>(), glm::vec3(0, 0, 1));
        if (axis == 2) axisTurn = glm::angleAxis(glm::half_pi<float>(), glm::vec3(1, 0, 0));
    }
    const int top = shape.Vertex(centre + rotation * (axisTurn * glm::vec3(0, radius + halfCylinder, 0)));
    const int bottom = shape.Vertex(centre + rotation * (axisTurn * glm::vec3(0, -radius - halfCylinder, 0)));
    // Rings from top to bottom; the capsule doubles its equator ring so that the cylinder has height.
    std::vector<std::pair<float, float>> rings;  // (height, ring radius)
    // For a capsule of radius 0.5 and height 2, halfCylinder is 0.5, the poles lie at 1 and -1,
    // and the rings at about 0.93, 0.75, 0.5, -0.5, -0.75 and -0.93. The pair at 0.5 and -0.5 is
    // the doubled equator.
    for (int r = 1; r < kRings; ++r) {
        const float angle = glm::pi<float>() * static_cast<float>(r) / kRings;
        const float y = std::cos(angle) * radius;
        const float ringRadius = std::sin(angle) * radius;
        if (halfCylinder > 0.0f && r == kRings / 2) {
            rings.emplace_back(y + halfCylinder, ringRadius);
            rings.emplace_back(y - halfCylinder, ringRadius);
        } else {
            rings.emplace_back(y + (y > 0 ? halfCylinder : -halfCylinder), ringRadius);
        }
    }
    std::vector<int> ringStart;
    for (const auto& [y, ringRadius] : rings) {
        ringStart.push_back(shape.Vertex(centre + rotation * (axisTurn * glm::vec3(ringRadius, y, 0))) );
        for (int s = 1; s < kSegments; ++s) {
            const float a = glm::two_pi<float>() * static_cast<float>(s) / kSegments;
            shape.Vertex(centre + rotation * (axisTurn * glm::vec3(std::cos(a) * ringRadius, y, std::sin(a) * ringRadius)));
        }
    }
    // The poles are closed with fans and neighbouring rings joined by two triangles per segment.
    // The modulo links the last segment back to the first, and Triangle sorts out the winding.
    for (int s = 0; s < kSegments; ++s) {
        const int n = (s + 1) % kSegments;
        shape.Triangle(top, ringStart.front() + s, ringStart.front() + n);
        shape.Triangle(bottom, ringStart.back() + s, ringStart.back() + n);
        for (size_t r = 0; r + 1 < ringStart.size(); ++r) {
            const int a = ringStart[r], b = ringStart[r + 1];
            shape.Triangle(a + s, b + s, b + n);
            shape.Triangle(a + s, b + n, a + n);
        }
    }
}

namespace {

// Recast objects must go back through their own free functions, so each pointer type carries the
// matching one.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Detour query filters pass a polygon only if it shares a flag bit with them, so walkable polygons
// need at least one bit set.
constexpr unsigned short kWalkableFlag = 1;

}  // namespace

NavMeshPtr BuildNavMesh(const LevelGeometry& geometry, const NavMeshBuildSettings& s, std::string& error) {
    // This has to come first, because rcCalcBounds reads the first vertex without checking that
    // there is one.
    if (geometry.Empty()) {
        error = "there are no static colliders";
        return nullptr;
    }
    const int vertexCount = static_cast<int>(geometry.vertices.size() / 3);
    const int triangleCount = static_cast<int>(geometry.triangles.size() / 3);
    rcContext context(false);

    rcConfig config{};
    config.cs = std::max(s.cellSize, 0.01f);
    config.ch = std::max(s.cellHeight, 0.01f);
    rcCalcBounds(geometry.vertices.data(), vertexCount, config.bmin, config.bmax);
    // Room above the highest floor for the agents' height.
    config.bmax[1] += s.agentHeight;
    const float longest = std::max(config.bmax[0] - config.bmin[0], config.bmax[2] - config.bmin[2]);
    // A level 600 m long gets cells of at least 600 / 1500 = 0.4 m, even if 0.2 m was asked for.
    // This must be settled before the values below, which are counted in cells.
    config.cs = std::max(config.cs, longest / kMaxGridSide);
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
    config.walkableSlopeAngle = std::clamp(s.maxSlopeDegrees, 0.0f, 89.0f);
    // Height and radius round up and climb rounds down, so the grid never promises more room or
    // reach than the settings allow. With the defaults that is 20 cells of headroom, 4 of climb,
    // and 2.5 rounded up to 3 of radius.
    config.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / config.ch));
    config.walkableClimb = static_cast<int>(std::floor(s.maxClimb / config.ch));
    config.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / config.cs));
    config.maxEdgeLen = static_cast<int>(12.0f / config.cs);
    config.maxSimplificationError = 1.3f;
    // Region areas are in cells: at 0.2 m cells, 64 cells are 2.56 square metres and 400 cells are
    // 16.
    config.minRegionArea = 8 * 8;
    config.mergeRegionArea = 20 * 20;
    config.maxVertsPerPoly = 6;
    config.detailSampleDist = config.cs * 6.0f;
    config.detailSampleMaxError = config.ch;

    HeightfieldPtr solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin, config.bmax,
                                       config.cs, config.ch)) {
        error = "the height field could not be made";
        return nullptr;
    }
    // Triangles start as unwalkable, and the marking call changes only those within the slope
    // limit. Steep ones are still rasterised, so they stand as obstacles.
    std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, geometry.vertices.data(), vertexCount,
                            geometry.triangles.data(), triangleCount, areas.data());
    if (!rcRasterizeTriangles(&context, geometry.vertices.data(), vertexCount, geometry.triangles.data(),
                              areas.data(), triangleCount, *solid, config.walkableClimb)) {
        error = "the level could not be rasterised";
        return nullptr;
    }
    // Low obstacles are made walkable first; the ledge and headroom filters must follow, so that
    // they can still rule out spans this step let in.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);

    CompactPtr compact(rcAllocCompactHeightfield());
    if (!compact || !rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid, *compact)) {
        error = "the compact height field could not be made";
        return nullptr;
    }
    // The compact field replaces the solid one from here on, so its memory is released before the
    // later stages allocate theirs.
    solid.reset();
    // Erosion pulls the walkable area back from walls and edges by the agent's radius, so an
    // agent's centre may stand right on the mesh border. The distance field and regions are
    // computed from the shrunken area and so come after it.
    if (!rcErodeWalkableArea(&context, config.walkableRadius, *compact) || !rcBuildDistanceField(&context, *compact) ||
        !rcBuildRegions(&context, *compact, 0, config.minRegionArea, config.mergeRegionArea)) {
        error = "the walkable regions could not be found";
        return nullptr;
    }
    ContoursPtr contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen, *contours)) {
        error = "the region outlines could not be traced";
        return nullptr;
    }
    PolyMeshPtr polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polys)) {
        error = "the polygons could not be made";
        return nullptr;
    }
    DetailPtr detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&context, *polys, *compact, config.detailSampleDist,
                                          config.detailSampleMaxError, *detail)) {
        error = "the height detail could not be made";
        return nullptr;
    }
    // Colliders can be present and still give no polygons, for example when every surface is too
    // steep or too narrow; this gives that case its own message.
    if (polys->npolys == 0) {
        error = "no walkable surface was found";
        return nullptr;
    }
    for (int i = 0; i < polys->npolys; ++i) {
        polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour takes these three in metres, unlike the cell counts in config.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    rcVcopy(params.bmin, polys->bmin);
    rcVcopy(params.bmax, polys->bmax);
    // The polygon vertices are stored in cells, so these must be the sizes the grid was really
    // built with, not those in the settings: x = 10 at 0.2 m lies 2 m from bmin.
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "the mesh data could not be made (too many vertices for one tile?)";
        return nullptr;
    }
    NavMeshPtr mesh(dtAllocNavMesh());
    // Once init succeeds the mesh owns data and frees it with the tile. On failure ownership has
    // not passed, so the buffer is freed here.
    if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        error = "the mesh could not be set up";
        return nullptr;
    }
    return mesh;
}

}  // namespace platform::navigation_detail
