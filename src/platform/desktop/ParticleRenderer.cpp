/*
 * Draws camera-facing particles with one instanced call per blend mode. Initialize builds the
 * shader program and a vertex array that pairs four shared corners with a per-particle buffer, and
 * it must succeed before Draw does anything. Draw sets the matrices and blend state, then hands
 * the alpha list and the additive list in turn to DrawBatch, which uploads each list into the same
 * instance buffer and draws it.
 */
#include "platform/desktop/ParticleRenderer.h"

// Must come before the GL headers, since glext.h declares its functions only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <glm/gtc/type_ptr.hpp>

#include "platform/desktop/GlProgram.h"

namespace platform {

namespace {

// The quad is spread in the camera's own axes, so it always faces the view.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 corner;
layout(location = 1) in vec3 centre;
layout(location = 2) in float size;
layout(location = 3) in vec4 color;
layout(location = 4) in float towardCamera;
uniform mat4 view;
uniform mat4 projection;
out vec2 local;
out vec4 tint;
void main() {
    vec4 eye = view * vec4(centre, 1.0);
    float distance = length(eye.xyz);
    if (distance > 0.0) eye.xyz *= max(distance - towardCamera, 0.05) / distance;
    eye.xy += corner * (0.5 * size);
    gl_Position = projection * eye;
    local = corner;
    tint = color;
}
)";

// Bright in the middle, fading to nothing at the rim.
const char* kFragmentShader = R"(#version 330 core
in vec2 local;
in vec4 tint;
out vec4 fragment;
void main() {
    float r2 = dot(local, local);
    if (r2 >= 1.0) discard;
    float fade = 1.0 - r2;
    fragment = vec4(tint.rgb, tint.a * fade * fade);
}
)";

// A ParticleQuad is the vertex format itself: position at float 0, size at 3, colour at 4,
// towardCamera at 8, nine floats in all. Changing the struct means changing the offsets in
// Initialize and the shader inputs too.
constexpr GLsizei kStride = sizeof(ParticleQuad);
static_assert(sizeof(ParticleQuad) == 9 * sizeof(float), "particles go to the GPU as they are");

}  // namespace

ParticleRenderer::~ParticleRenderer() {
    // Without a program Initialize got no further than the shaders, so no buffers exist to delete.
    if (!program_) return;
    glDeleteBuffers(1, &cornerBuffer_);
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

bool ParticleRenderer::Initialize() {
    program_ = BuildGlProgram(kVertexShader, kFragmentShader, log_);
    if (!program_) return false;
    uView_ = glGetUniformLocation(program_, "view");
    uProjection_ = glGetUniformLocation(program_, "projection");

    // In triangle strip order. The corners span -1 to 1, so the fragment shader's unit circle
    // touches the quad's edges.
    const float corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &cornerBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenBuffers(1, &instanceBuffer_);
    // glVertexAttribPointer records the buffer bound at that moment, so this bind has to precede
    // attributes 1 to 4.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    auto at = [](size_t floats) { return reinterpret_cast<void*>(floats * sizeof(float)); };
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, at(0));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, kStride, at(3));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, kStride, at(4));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, kStride, at(8));
    // These advance once per particle; location 0 keeps divisor 0 and runs through the four
    // corners for each of them.
    for (unsigned location = 1; location <= 4; ++location) glVertexAttribDivisor(location, 1);
    glBindVertexArray(0);
    return true;
}

void ParticleRenderer::DrawBatch(const std::vector<ParticleQuad>& quads) {
    if (quads.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Replaces the whole store, so the second batch of a frame doesn't disturb the first one's
    // draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(ParticleQuad)), quads.data(),
                 GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(quads.size()));
}

void ParticleRenderer::Draw(const glm::mat4& view, const glm::mat4& projection, const ParticleQuads& quads) {
    if (!program_ || quads.Empty()) return;
    glUseProgram(program_);
    glUniformMatrix4fv(uView_, 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(uProjection_, 1, GL_FALSE, glm::value_ptr(projection));
    glBindVertexArray(vao_);
    glEnable(GL_DEPTH_TEST);
    // Particles are still tested against depth but don't write it, so overlapping soft edges blend
    // instead of cutting each other out.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawBatch(quads.alpha);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    DrawBatch(quads.additive);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth writes must be back on before the next depth clear, which the mask would otherwise
    // block.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace platform
