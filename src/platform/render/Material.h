#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Color.h"

namespace platform {

// A render material. Materials are shared assets handed out as shared pointers and compared by
// identity: two materials with the same settings are still two materials.
struct Material {
    std::string name;
    std::string shader = "Standard";
    Color color{1.0f};
    std::string texture;  // resource path of the main texture, or empty

    static std::shared_ptr<Material> Create(std::string name, Color color = Color(1.0f));
};

// Geometry for mesh renderers: triangles over vertices, plain data for the front end.
struct Mesh {
    std::string name;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;
    std::vector<int> triangles;  // three vertex indexes per triangle

    void RecalculateNormals();
};

}  // namespace platform
