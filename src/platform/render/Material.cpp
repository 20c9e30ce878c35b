/*
 * Makes shared materials and rebuilds a mesh's vertex normals from its triangles.
 */
#include "platform/render/Material.h"

namespace platform {

std::shared_ptr<Material> Material::Create(std::string name, Color color) {
    auto material = std::make_shared<Material>();
    material->name = std::move(name);
    material->color = color;
    return material;
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), glm::vec3(0.0f));
    // The bound skips an incomplete last triangle: 7 indexes give two triangles.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        const int n = static_cast<int>(vertices.size());
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;  // a bad index adds nothing
        // Left unnormalised on purpose: its length is twice the triangle's area, so larger faces
        // pull the shared normal harder.
        const glm::vec3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (glm::vec3& normal : normals) {
        const float length = glm::length(normal);
        // A vertex that no triangle uses, or whose faces cancel out, gets straight up instead of a
        // division by zero.
        normal = length > 0.0f ? normal / length : glm::vec3(0.0f, 1.0f, 0.0f);
    }
}

}  // namespace platform
