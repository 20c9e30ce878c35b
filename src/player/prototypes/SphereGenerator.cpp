/*
 * OnValidate caches the mesh filter and rebuilds the sphere, so GenerateSphere finds its filter
 * only after that. The build lays a grid of vertices from pole to pole, joins neighbouring rows
 * with two triangles per cell, and hands the mesh over last, so a refused build leaves the old one
 * in place.
 */
#include "player/prototypes/SphereGenerator.h"

#include <cmath>
#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Renderer.h"

using namespace platform;

void SphereGenerator::OnValidate() {
    meshFilter = GetComponent<MeshFilter>();
    GenerateSphere();
}

void SphereGenerator::GenerateSphere() {
    MeshFilter* filter = meshFilter.Get();
    if (!filter) {
        world().GetLog().Error("SphereGenerator on \"" + name() + "\" has no mesh filter to fill.");
        return;
    }
    // Fewer than one subdivision has no rows to join; the old mesh stays.
    if (subdivisions < 1) {
        world().GetLog().Warning("SphereGenerator on \"" + name() + "\" needs at least 1 subdivision, not " +
                                 std::to_string(subdivisions) + "; the mesh is left as it was.");
        return;
    }
    // Rows and columns both get n cells. The default of 3 subdivisions gives n = 6, hence 49
    // vertices, 36 cells and 216 triangle indices.
    const int n = 2 * subdivisions;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Sphere";
    mesh->vertices.reserve(static_cast<size_t>((n + 1) * (n + 1)));
    mesh->uv.reserve(mesh->vertices.capacity());
    for (int r = 0; r <= n; ++r) {
        const float theta = kPi * static_cast<float>(r) / static_cast<float>(n);
        // The last column repeats the positions of the first, because the seam needs u = 0 on one
        // side and u = 1 on the other.
        for (int c = 0; c <= n; ++c) {
            const float phi = 2.0f * kPi * static_cast<float>(c) / static_cast<float>(n);
            mesh->vertices.emplace_back(std::sin(theta) * std::cos(phi), std::cos(theta),
                                        std::sin(theta) * std::sin(phi));
            mesh->uv.emplace_back(static_cast<float>(c) / static_cast<float>(n),
                                  static_cast<float>(r) / static_cast<float>(n));
        }
    }
    mesh->triangles.reserve(static_cast<size_t>(6 * n * n));
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            // a and b are the same column in this row and the next. With n = 6, the cell at r = 1,
            // c = 2 has a = 9 and b = 16.
            const int a = r * (n + 1) + c;
            const int b = a + n + 1;
            mesh->triangles.insert(mesh->triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    // Normals are derived from the geometry, so vertices and triangles must be complete by now.
    mesh->RecalculateNormals();
    filter->mesh = std::move(mesh);
}
