#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/log/Log.h"

namespace platform {

// One particle to draw: a round, soft-edged quad facing the camera.
struct ParticleQuad {
    glm::vec3 position{0.0f};  // its centre, in the world
    float size = 1.0f;         // across, in world units
    glm::vec4 color{1.0f};
    float towardCamera = 0.0f;  // drawn this much nearer the camera, in world units
};

// This frame's particles by how they blend: the alpha-blended ones farthest first, so each covers what
// lies behind it; the added ones (glows) in any order.
struct ParticleQuads {
    std::vector<ParticleQuad> alpha;
    std::vector<ParticleQuad> additive;

    bool Empty() const { return alpha.empty() && additive.empty(); }
    void Clear() {
        alpha.clear();
        additive.clear();
    }
};

// Draws particles as instanced quads, tested against the scene's depth but never hiding anything.
// Needs the OpenGL context current.
class ParticleRenderer {
public:
    explicit ParticleRenderer(Log& log) : log_(log) {}
    ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    bool Initialize();
    // Into the bound framebuffer, after the scene's shapes.
    void Draw(const glm::mat4& view, const glm::mat4& projection, const ParticleQuads& quads);

private:
    void DrawBatch(const std::vector<ParticleQuad>& quads);

    Log& log_;
    unsigned program_ = 0;
    int uView_ = -1, uProjection_ = -1;
    unsigned vao_ = 0, cornerBuffer_ = 0, instanceBuffer_ = 0;
};

}  // namespace platform
