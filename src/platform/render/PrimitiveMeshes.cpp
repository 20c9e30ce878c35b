/*
 * Generates the vertices, normals and triangle indexes of five basic shapes in code. Each builder
 * fills a MeshData, MakeMesh turns that into a Mesh, and PrimitiveMesh keeps the finished meshes
 * for the life of the process. Triangles run counter-clockwise seen from outside throughout, so a
 * new builder has to keep that order for its faces to point the same way. Texture coordinates are
 * not filled in.
 */
#include "platform/render/PrimitiveMeshes.h"

#include <cmath>

namespace platform {

namespace {

constexpr float kPi = 3.14159265358979f;

// Built as separate lists and turned into a Mesh at the end.
struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<uint32_t> indices;
};

// Corners go counter-clockwise as seen from the side the normal points to. The four vertices are
// always new, so neighbouring quads keep their own normals and the edge between them looks sharp.
// A second quad has base 4 and adds the triangles 4, 5, 6 and 4, 6, 7.
void AddQuad(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 normal) {
    const auto base = static_cast<uint32_t>(mesh.positions.size());
    for (const glm::vec3& p : {a, b, c, d}) {
        mesh.positions.push_back(p);
        mesh.normals.push_back(normal);
    }
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Six separate quads give 24 vertices rather than 8, because each corner needs a different normal
// on each of its three faces.
MeshData Box() {
    MeshData mesh;
    const float h = 0.5f;
    AddQuad(mesh, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    AddQuad(mesh, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    AddQuad(mesh, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    AddQuad(mesh, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    AddQuad(mesh, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    AddQuad(mesh, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    return mesh;
}

MeshData Plane() {
    MeshData mesh;
    const float h = 5.0f;
    AddQuad(mesh, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, {0, 1, 0});
    return mesh;
}

// A sphere of radius r whose upper half is lifted by `stretch` and lower half lowered by it: a capsule
// when stretch > 0. Rings run from the top pole down.
MeshData StretchedSphere(float radius, float stretch, int rings, int segments) {
    MeshData mesh;
    for (int ring = 0; ring <= rings; ++ring) {
        const float theta = kPi * static_cast<float>(ring) / static_cast<float>(rings);
        const float y = std::cos(theta);
        const float r = std::sin(theta);
        // With 16 rings, rings 0 to 8 move up and 9 to 16 move down, so the band between 8 and 9
        // stretches into the capsule's side. Radius 0.5 and stretch 0.5 put the poles at +1 and
        // -1, a height of 2.
        const float lift = ring <= rings / 2 ? stretch : -stretch;
        // One column more than there are segments: the last repeats the position of the first, so
        // the index loop closes the circle without wrapping round.
        for (int seg = 0; seg <= segments; ++seg) {
            const float phi = 2.0f * kPi * static_cast<float>(seg) / static_cast<float>(segments);
            const glm::vec3 normal(r * std::sin(phi), y, r * std::cos(phi));
            // The normal comes from the unit sphere before scaling and lifting, so stretching
            // leaves it unchanged.
            mesh.normals.push_back(glm::normalize(normal));
            mesh.positions.push_back(normal * radius + glm::vec3(0, lift, 0));
        }
    }
    const auto stride = static_cast<uint32_t>(segments + 1);
    for (uint32_t ring = 0; ring < static_cast<uint32_t>(rings); ++ring) {
        for (uint32_t seg = 0; seg < static_cast<uint32_t>(segments); ++seg) {
            // Here a is on the upper ring and b straight below it; with 24 segments the stride is
            // 25, so a = 0 pairs with b = 25. At the poles a ring shrinks to a point, so one
            // triangle of each pair there has practically no area.
            const uint32_t a = ring * stride + seg, b = a + stride;
            mesh.indices.insert(mesh.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return mesh;
}

// Each segment adds its own side quad and two cap triangles, 10 vertices in all, so 24 segments
// make 240. Nothing is shared between segments.
MeshData Cylinder(int segments) {
    MeshData mesh;
    const float r = 0.5f, h = 1.0f;
    for (int seg = 0; seg < segments; ++seg) {
        const float a0 = 2.0f * kPi * static_cast<float>(seg) / static_cast<float>(segments);
        const float a1 = 2.0f * kPi * static_cast<float>(seg + 1) / static_cast<float>(segments);
        const glm::vec3 p0(r * std::sin(a0), 0, r * std::cos(a0));
        const glm::vec3 p1(r * std::sin(a1), 0, r * std::cos(a1));
        // One normal for the whole side quad, taken at the middle angle, so the sides are shaded
        // as flat facets.
        const glm::vec3 n = glm::normalize(glm::vec3(std::sin((a0 + a1) * 0.5f), 0, std::cos((a0 + a1) * 0.5f)));
        AddQuad(mesh, p0 + glm::vec3(0, -h, 0), p1 + glm::vec3(0, -h, 0), p1 + glm::vec3(0, h, 0),
                p0 + glm::vec3(0, h, 0), n);
        // Caps as thin fans of one triangle each.
        for (float y : {h, -h}) {
            const auto base = static_cast<uint32_t>(mesh.positions.size());
            const glm::vec3 normal(0, y > 0 ? 1 : -1, 0);
            for (const glm::vec3& p : {glm::vec3(0, y, 0), p0 + glm::vec3(0, y, 0), p1 + glm::vec3(0, y, 0)}) {
                mesh.positions.push_back(p);
                mesh.normals.push_back(normal);
            }
            // Swapping the last two corners turns the bottom cap's triangle to face down.
            if (y > 0) {
                mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
            } else {
                mesh.indices.insert(mesh.indices.end(), {base, base + 2, base + 1});
            }
        }
    }
    return mesh;
}

MeshData Build(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Box: return Box();
        case PrimitiveType::Sphere: return StretchedSphere(0.5f, 0.0f, 16, 24);
        case PrimitiveType::Capsule: return StretchedSphere(0.5f, 0.5f, 16, 24);
        case PrimitiveType::Cylinder: return Cylinder(24);
        case PrimitiveType::Plane: return Plane();
    }
    // Reached only by a value outside the enum, which then gets a box, as Name does with its
    // fallback.
    return Box();
}

const char* Name(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Box: return "Cube";
        case PrimitiveType::Sphere: return "Sphere";
        case PrimitiveType::Capsule: return "Capsule";
        case PrimitiveType::Cylinder: return "Cylinder";
        case PrimitiveType::Plane: return "Plane";
    }
    return "Cube";
}

std::shared_ptr<Mesh> MakeMesh(PrimitiveType type) {
    MeshData data = Build(type);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = Name(type);
    mesh->vertices = std::move(data.positions);
    mesh->normals = std::move(data.normals);
    // Copied rather than moved, since Mesh keeps its indexes as int and the builders use uint32_t.
    mesh->triangles.assign(data.indices.begin(), data.indices.end());
    return mesh;
}

}  // namespace

// The first call builds all five shapes, and the language makes that initialisation happen once
// even with several threads. Callers share the same object, so a change made through one pointer
// would show everywhere.
std::shared_ptr<Mesh> PrimitiveMesh(PrimitiveType type) {
    // Immutable geometry, so one copy serves every device in the process.
    static const std::shared_ptr<Mesh> meshes[] = {MakeMesh(PrimitiveType::Box), MakeMesh(PrimitiveType::Sphere),
                                                   MakeMesh(PrimitiveType::Capsule), MakeMesh(PrimitiveType::Cylinder),
                                                   MakeMesh(PrimitiveType::Plane)};
    // The enum value is the array index, so the list above must stay in the order of
    // PrimitiveType, and a new shape needs an entry in both.
    return meshes[static_cast<size_t>(type)];
}

}  // namespace platform
