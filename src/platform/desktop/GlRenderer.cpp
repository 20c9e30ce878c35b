#include "platform/desktop/GlRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace platform {

namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 model;
uniform mat4 viewProjection;
uniform mat3 normalMatrix;
out vec3 worldNormal;
void main() {
    worldNormal = normalMatrix * normal;
    gl_Position = viewProjection * model * vec4(position, 1.0);
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec3 worldNormal;
uniform vec4 color;
uniform vec3 lightDirection;
uniform vec3 lightColor;
uniform vec3 ambient;
uniform int lit;
out vec4 fragment;
void main() {
    if (lit == 0) { fragment = color; return; }
    float diffuse = max(dot(normalize(worldNormal), -normalize(lightDirection)), 0.0);
    fragment = vec4(color.rgb * (ambient + lightColor * diffuse), color.a);
}
)";

}  // namespace

GlRenderer::~GlRenderer() {
    if (!ready_) return;
    for (auto& [key, mesh] : meshes_) Free(mesh);
    FreeOffscreen();
    glDeleteProgram(program_);
}

void GlRenderer::FreeOffscreen() {
    if (offscreen_) glDeleteFramebuffers(1, &offscreen_);
    if (offscreenColor_) glDeleteRenderbuffers(1, &offscreenColor_);
    if (offscreenDepth_) glDeleteRenderbuffers(1, &offscreenDepth_);
    offscreen_ = offscreenColor_ = offscreenDepth_ = 0;
    offscreenWidth_ = offscreenHeight_ = 0;
}

bool GlRenderer::PrepareOffscreen(int width, int height) {
    if (offscreen_ && width == offscreenWidth_ && height == offscreenHeight_) return true;
    FreeOffscreen();
    glGenFramebuffers(1, &offscreen_);
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen_);
    glGenRenderbuffers(1, &offscreenColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, offscreenColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, offscreenColor_);
    glGenRenderbuffers(1, &offscreenDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, offscreenDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, offscreenDepth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        log_.Error("The offscreen frame for the render scale could not be made; drawing at full size.");
        FreeOffscreen();
        return false;
    }
    offscreenWidth_ = width;
    offscreenHeight_ = height;
    return true;
}

void GlRenderer::Free(GpuMesh& mesh) {
    glDeleteBuffers(1, &mesh.vertexBuffer);
    glDeleteBuffers(1, &mesh.indexBuffer);
    glDeleteVertexArrays(1, &mesh.vao);
    mesh.vao = mesh.vertexBuffer = mesh.indexBuffer = 0;
}

unsigned GlRenderer::Compile(unsigned kind, const char* source) {
    unsigned shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    int ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetShaderInfoLog(shader, sizeof(text) - 1, nullptr, text);
        log_.Error(std::string("A shader did not compile: ") + text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool GlRenderer::Initialize() {
    const unsigned vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
    const unsigned fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vertex || !fragment) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    int ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        log_.Error("The shader program did not link.");
        return false;
    }
    uModel_ = glGetUniformLocation(program_, "model");
    uViewProjection_ = glGetUniformLocation(program_, "viewProjection");
    uNormalMatrix_ = glGetUniformLocation(program_, "normalMatrix");
    uColor_ = glGetUniformLocation(program_, "color");
    uLightDirection_ = glGetUniformLocation(program_, "lightDirection");
    uLightColor_ = glGetUniformLocation(program_, "lightColor");
    uAmbient_ = glGetUniformLocation(program_, "ambient");
    uLit_ = glGetUniformLocation(program_, "lit");
    ready_ = true;
    return true;
}

const GlRenderer::GpuMesh* GlRenderer::Upload(const std::shared_ptr<const Mesh>& source) {
    if (!source || source->vertices.empty() || source->triangles.size() < 3) return nullptr;
    GpuMesh& mesh = meshes_[source.get()];
    // A mesh changed in place (procedural geometry) or a new mesh at a freed address is uploaded again.
    const bool current = mesh.vao && mesh.source.lock() == source && mesh.vertexCount == source->vertices.size() &&
                         mesh.triangleCount == source->triangles.size();
    if (current) return &mesh;
    if (mesh.vao) Free(mesh);

    std::vector<float> interleaved;
    interleaved.reserve(source->vertices.size() * 6);
    for (size_t i = 0; i < source->vertices.size(); ++i) {
        const glm::vec3& p = source->vertices[i];
        const glm::vec3 n = i < source->normals.size() ? source->normals[i] : glm::vec3(0, 1, 0);
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    std::vector<uint32_t> indices;
    indices.reserve(source->triangles.size());
    for (int index : source->triangles) {
        // Bad indexes would read outside the vertex buffer: a broken mesh is drawn without them.
        if (index >= 0 && static_cast<size_t>(index) < source->vertices.size()) indices.push_back(static_cast<uint32_t>(index));
    }
    indices.resize(indices.size() - indices.size() % 3);

    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    glGenBuffers(1, &mesh.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &mesh.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    mesh.source = source;
    mesh.vertexCount = source->vertices.size();
    mesh.triangleCount = source->triangles.size();
    mesh.indexCount = static_cast<int>(indices.size());
    return &mesh;
}

void GlRenderer::ReleaseUnusedMeshes() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            Free(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

glm::mat4 GlRenderer::ViewMatrix(const CameraView& camera) {
    // Into the camera's own axes (x right, y up, z forward), then z flipped for OpenGL's eye space.
    const glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
    return flip * glm::mat4_cast(glm::inverse(camera.rotation)) * glm::translate(glm::mat4(1.0f), -camera.position);
}

void GlRenderer::DrawMesh(const DrawItem& item, const glm::mat4& model, const glm::vec4& color, bool lit) {
    const GpuMesh* mesh = Upload(item.mesh);
    if (!mesh) return;
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(uNormalMatrix_, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4fv(uColor_, 1, glm::value_ptr(color));
    glUniform1i(uLit_, lit ? 1 : 0);
    glBindVertexArray(mesh->vao);
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
}

void GlRenderer::Render(const CameraView& camera, const Lighting& light, const std::vector<DrawItem>& items, int width,
                        int height, float renderScale) {
    if (!ready_ || width <= 0 || height <= 0) return;
    const int scaledWidth = std::max(1, static_cast<int>(static_cast<float>(width) * renderScale + 0.5f));
    const int scaledHeight = std::max(1, static_cast<int>(static_cast<float>(height) * renderScale + 0.5f));
    if ((scaledWidth == width && scaledHeight == height) || !PrepareOffscreen(scaledWidth, scaledHeight)) {
        DrawScene(camera, light, items, width, height);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen_);
    DrawScene(camera, light, items, scaledWidth, scaledHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreen_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, scaledWidth, scaledHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
}

void GlRenderer::DrawScene(const CameraView& camera, const Lighting& light, const std::vector<DrawItem>& items,
                           int width, int height) {
    glViewport(0, 0, width, height);
    glClearColor(camera.clearColor.x, camera.clearColor.y, camera.clearColor.z, camera.clearColor.w);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const glm::mat4 projection =
        glm::perspective(glm::radians(camera.fieldOfView), aspect, camera.nearPlane, camera.farPlane);
    const glm::mat4 viewProjection = projection * ViewMatrix(camera);
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(uLightDirection_, 1, glm::value_ptr(light.direction));
    glUniform3fv(uLightColor_, 1, glm::value_ptr(light.color));
    glUniform3fv(uAmbient_, 1, glm::value_ptr(light.ambient));

    // Shapes mark the stencil where they are drawn; outlines then fill a slightly larger copy outside it.
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilMask(0xFF);
    for (const DrawItem& item : items) DrawMesh(item, item.model, item.color, true);

    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    glStencilMask(0x00);
    for (const DrawItem& item : items) {
        if (!item.outline) continue;
        const glm::vec3 size(glm::length(glm::vec3(item.model[0])), glm::length(glm::vec3(item.model[1])),
                             glm::length(glm::vec3(item.model[2])));
        const glm::vec3 grow = (size + 2.0f * item.outlineWidth) / glm::max(size, glm::vec3(1e-4f));
        DrawMesh(item, item.model * glm::scale(glm::mat4(1.0f), grow), item.outlineColor, false);
    }
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);
    glBindVertexArray(0);
    ReleaseUnusedMeshes();
}

RgbImage GlRenderer::ReadFrame(int width, int height) const {
    if (width <= 0 || height <= 0) return {};
    RgbImage image(width, height);
    static_assert(sizeof(Rgb) == 3, "pixels are read straight into the image");
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, image.MutablePixels().data());
    return image;
}

}  // namespace platform
