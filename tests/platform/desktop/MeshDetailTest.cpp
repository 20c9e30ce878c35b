/*
 * Checks the reduced copies that SimplifiedMesh makes of a mesh. Round primitives must lose more
 * than half their triangles yet keep valid indexes, unit normals and the winding of the original.
 * A hand-made mesh then shows that triangles with bad indexes are dropped. FaceNormal serves both
 * the detailed and the reduced mesh, so their windings are measured the same way.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/desktop/MeshDetail.h"
#include "platform/render/PrimitiveMeshes.h"

using namespace platform;

namespace {

// Which way a triangle's corners wind, as a normal (the renderer culls by it).
glm::vec3 FaceNormal(const Mesh& mesh, size_t t) {
    // t is the position of a triangle's first index in the list, so callers advance by 3. The
    // result is not normalised; the tests use only its direction.
    const glm::vec3& a = mesh.vertices[static_cast<size_t>(mesh.triangles[t])];
    const glm::vec3& b = mesh.vertices[static_cast<size_t>(mesh.triangles[t + 1])];
    const glm::vec3& c = mesh.vertices[static_cast<size_t>(mesh.triangles[t + 2])];
    return glm::cross(b - a, c - a);
}

TEST(MeshDetailTest, TheFarCopyOfARoundShapeIsMuchSmallerAndStillFacesOutward) {
    for (PrimitiveType type : {PrimitiveType::Sphere, PrimitiveType::Capsule}) {
        const Mesh& detailed = *PrimitiveMesh(type);
        const auto coarse = SimplifiedMesh(detailed, 7);
        ASSERT_EQ(coarse->vertices.size(), coarse->normals.size());
        EXPECT_LT(coarse->triangles.size() * 2, detailed.triangles.size()) << "shape " << static_cast<int>(type);
        // Three indexes to a triangle, so more than 20 triangles must remain; this catches a copy
        // that collapsed to almost nothing.
        EXPECT_GT(coarse->triangles.size(), 3u * 20u);
        for (int index : coarse->triangles) ASSERT_LT(static_cast<size_t>(index), coarse->vertices.size());
        for (const glm::vec3& n : coarse->normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
        // The detailed shape's own winding sets which side is out; the copy keeps it on nearly every face.
        float winding = 0.0f;
        for (size_t t = 0; t < detailed.triangles.size(); t += 3) {
            // For a round shape about the origin, a corner's position also points outward. The
            // sign of the sum tells whether the winding normals point out or in, without assuming
            // either convention.
            winding += glm::dot(FaceNormal(detailed, t), detailed.vertices[static_cast<size_t>(detailed.triangles[t])]);
        }
        const float outward = winding > 0.0f ? 1.0f : -1.0f;
        size_t agreeing = 0;
        for (size_t t = 0; t < coarse->triangles.size(); t += 3) {
            const glm::vec3 centre = coarse->vertices[static_cast<size_t>(coarse->triangles[t])];
            // Counts a face when its normal points to the same side as in the detailed shape. A
            // triangle without area gives 0 and counts as not agreeing.
            agreeing += outward * glm::dot(FaceNormal(*coarse, t), centre) > 0.0f ? 1 : 0;
        }
        EXPECT_GT(static_cast<double>(agreeing), 0.95 * static_cast<double>(coarse->triangles.size() / 3));
    }
}

TEST(MeshDetailTest, BrokenIndexesAreLeftOut) {
    Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh.normals.assign(4, glm::vec3(0, 0, 1));
    // Of three triangles only (0, 1, 2) is usable: 9 is past the four vertices and -1 is below
    // zero. The 3 indexes expected below are that one triangle.
    mesh.triangles = {0, 1, 2, 1, 3, 9, 2, -1, 3};
    const auto coarse = SimplifiedMesh(mesh, 4);
    EXPECT_EQ(coarse->triangles.size(), 3u);
}

}  // namespace
