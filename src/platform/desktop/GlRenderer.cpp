/*
 * Draws lists of shapes as instanced triangles, with outlines and particles, into a kept offscreen
 * frame or straight into the window. BeginFrame chooses the target, Render fills it (through a
 * second offscreen when the render scale changes the size), RenderModels lays more shapes over the
 * picture, and Present copies a kept frame to the window. Both drawing calls end in DrawScene,
 * which uploads and orders the shapes in PlanDrawing and issues them in DrawPlanned; the lists
 * those two share are refilled by each scene. A current OpenGL context and a successful Initialize
 * must come first.
 */
#include "platform/desktop/GlRenderer.h"

#include "platform/desktop/GlProgram.h"
#include "platform/desktop/MeshDetail.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace platform {

namespace {

// The locations are a contract with FillBuffers (0 and 1) and DrawRun (2 to 9). A mat4 attribute
// takes four locations, so the model matrix fills 2 to 5 and the normal matrix starts at 6.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
// Per instance: the model matrix, the normal matrix's columns and the colour.
layout(location = 2) in mat4 model;
layout(location = 6) in vec3 normalColumn0;
layout(location = 7) in vec3 normalColumn1;
layout(location = 8) in vec3 normalColumn2;
layout(location = 9) in vec4 color;
uniform mat4 viewProjection;
out vec3 worldNormal;
out vec4 tint;
void main() {
    worldNormal = mat3(normalColumn0, normalColumn1, normalColumn2) * normal;
    tint = color;
    gl_Position = viewProjection * model * vec4(position, 1.0);
}
)";

// lightDirection points the way the light travels, so it is negated to face the source. Surfaces
// turned away get the ambient part alone. With lit at 0 the colour passes through unshaded, which
// the outlines use.
const char* kFragmentShader = R"(#version 330 core
in vec3 worldNormal;
in vec4 tint;
uniform vec3 lightDirection;
uniform vec3 lightColor;
uniform vec3 ambient;
uniform int lit;
out vec4 fragment;
void main() {
    if (lit == 0) { fragment = tint; return; }
    float diffuse = max(dot(normalize(worldNormal), -normalize(lightDirection)), 0.0);
    fragment = vec4(tint.rgb * (ambient + lightColor * diffuse), tint.a);
}
)";

// Meshes of more triangles than this get a coarse copy of kFarCells cells a side, drawn while the shape
// spans fewer pixels on the screen than the renderer's far-detail size.
constexpr size_t kDetailedTriangles = 200;
constexpr int kFarCells = 7;

// 29 floats of 4 bytes make 116 bytes per instance. AddInstance must append in this order, because
// DrawRun finds the parts at floats 0, 16 and 25.
constexpr GLsizei kInstanceStride = sizeof(float) * 29;  // model 16, normal matrix 9, colour 4

}  // namespace

// Deletes OpenGL objects, so the context must still be current. DesktopClient declares its window
// before the renderer, which makes the renderer go first.
GlRenderer::~GlRenderer() {
    if (!ready_) return;
    for (auto& [key, mesh] : meshes_) Free(mesh);
    Release(scene_);
    Release(frame_);
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteProgram(program_);
}

// Also clears up a half-built target, since each name is tested before it is deleted. The reset
// makes the next Prepare build afresh.
void GlRenderer::Release(Offscreen& target) {
    if (target.fbo) glDeleteFramebuffers(1, &target.fbo);
    if (target.color) glDeleteRenderbuffers(1, &target.color);
    if (target.depth) glDeleteRenderbuffers(1, &target.depth);
    target = Offscreen{};
}

// Keeps the target while the size stays the same and rebuilds it otherwise. A rebuild leaves
// framebuffer 0 bound while a reuse leaves the binding alone, so callers bind what they need
// afterwards. The size is stored only on success, so a failed target is tried again on the next
// call.
bool GlRenderer::Prepare(Offscreen& target, int width, int height) {
    if (target.fbo && target.width == width && target.height == height) return true;
    Release(target);
    glGenFramebuffers(1, &target.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glGenRenderbuffers(1, &target.color);
    glBindRenderbuffer(GL_RENDERBUFFER, target.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.color);
    glGenRenderbuffers(1, &target.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
    // Stencil bits are needed beside the depth: DrawPlanned uses them to keep outlines off the
    // shapes.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Release(target);
        return false;
    }
    target.width = width;
    target.height = height;
    return true;
}

// Frees the coarse copy first; that copy has none of its own, so the recursion is one level deep.
// The names are zeroed because Upload takes a zero vao to mean that nothing is uploaded.
void GlRenderer::Free(GpuMesh& mesh) {
    if (mesh.far) Free(*mesh.far);
    mesh.far.reset();
    glDeleteBuffers(1, &mesh.vertexBuffer);
    glDeleteBuffers(1, &mesh.indexBuffer);
    glDeleteVertexArrays(1, &mesh.vao);
    mesh.vao = mesh.vertexBuffer = mesh.indexBuffer = 0;
}

bool GlRenderer::Initialize() {
    program_ = BuildGlProgram(kVertexShader, kFragmentShader, log_);
    if (!program_ || !particles_.Initialize()) return false;
    uViewProjection_ = glGetUniformLocation(program_, "viewProjection");
    uLightDirection_ = glGetUniformLocation(program_, "lightDirection");
    uLightColor_ = glGetUniformLocation(program_, "lightColor");
    uAmbient_ = glGetUniformLocation(program_, "ambient");
    uLit_ = glGetUniformLocation(program_, "lit");
    glGenBuffers(1, &instanceBuffer_);
    // Set last, so that after a failed start the drawing calls return without touching OpenGL.
    ready_ = true;
    return true;
}

// Answers the uploaded copy of a mesh, or null when there is no whole triangle to draw. Copies are
// keyed by the mesh's address. PlanDrawing holds the returned pointers while it uploads further
// meshes, so entries of meshes_ must not move when others are added.
const GlRenderer::GpuMesh* GlRenderer::Upload(const std::shared_ptr<const Mesh>& source) {
    if (!source || source->vertices.empty() || source->triangles.size() < 3) return nullptr;
    GpuMesh& mesh = meshes_[source.get()];
    // A mesh changed in place (procedural geometry) or a new mesh at a freed address is uploaded again.
    const bool current = mesh.vao && mesh.source.lock() == source && mesh.vertexCount == source->vertices.size() &&
                         mesh.triangleCount == source->triangles.size();
    if (current) return &mesh;
    if (mesh.vao) Free(mesh);
    FillBuffers(mesh, *source);
    mesh.source = source;
    mesh.vertexCount = source->vertices.size();
    mesh.triangleCount = source->triangles.size();
    // Measured from the mesh's own origin, not from the middle of its points: a box reaching from
    // 0 to 2 along x alone has radius 2 and counts as 4 across.
    mesh.radius = 0.0f;
    for (const glm::vec3& p : source->vertices) mesh.radius = std::max(mesh.radius, glm::length(p));
    // Detailed meshes get a coarse copy for when they are small on the screen.
    if (source->triangles.size() / 3 > kDetailedTriangles) {
        auto coarse = SimplifiedMesh(*source, kFarCells);
        // The copy is kept only when a triangle survived and it is smaller than the source;
        // otherwise far stays null and the full mesh is drawn at every distance. The list counts
        // corners, three a triangle: 600 entries make 200 triangles and get no copy, 603 do.
        if (coarse->triangles.size() >= 3 && coarse->triangles.size() < source->triangles.size()) {
            mesh.far = std::make_unique<GpuMesh>();
            FillBuffers(*mesh.far, *coarse);
        }
    }
    return &mesh;
}

// Packs each vertex as six floats, position then normal, and records the layout in a vertex array.
// A vertex without a normal gets one pointing up, so a short or empty normal list is accepted.
void GlRenderer::FillBuffers(GpuMesh& mesh, const Mesh& source) {
    std::vector<float> interleaved;
    interleaved.reserve(source.vertices.size() * 6);
    for (size_t i = 0; i < source.vertices.size(); ++i) {
        const glm::vec3& p = source.vertices[i];
        const glm::vec3 n = i < source.normals.size() ? source.normals[i] : glm::vec3(0, 1, 0);
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    std::vector<uint32_t> indices;
    indices.reserve(source.triangles.size());
    for (int index : source.triangles) {
        // Bad indexes would read outside the vertex buffer: a broken mesh is drawn without them.
        if (index >= 0 && static_cast<size_t>(index) < source.vertices.size()) indices.push_back(static_cast<uint32_t>(index));
    }
    // Cuts the list to whole triangles: 8 remaining indexes become 6.
    indices.resize(indices.size() - indices.size() % 3);

    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    glGenBuffers(1, &mesh.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &mesh.indexBuffer);
    // The vertex array remembers this binding, so it must be made while the array is bound. The
    // vertex buffer is remembered by the glVertexAttribPointer calls instead, and has to be bound
    // when they run.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    // A divisor of 1 advances these once per instance instead of once per vertex. Their pointers
    // are left to DrawRun, as they differ from run to run.
    for (unsigned location = 2; location <= 9; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
    }
    glBindVertexArray(0);
    mesh.indexCount = static_cast<int>(indices.size());
}

// Frees the copies whose source mesh nobody holds any more. Entries in planned_ may point at them,
// so this runs only after a scene's last draw.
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
    // Read from right to left: move the camera to the origin, undo its rotation, flip z. A point 5
    // units ahead ends at z = -5, where OpenGL expects what is in front. Screen x and y are
    // untouched, so clockwise faces stay clockwise.
    return flip * glm::mat4_cast(glm::inverse(camera.rotation)) * glm::translate(glm::mat4(1.0f), -camera.position);
}

void GlRenderer::AddInstance(const glm::mat4& model, const glm::vec4& color) {
    // The inverse transpose keeps normals upright on unevenly scaled shapes. With x doubled, a
    // slope along (1, -1, 0) becomes (2, -1, 0), and its normal (1, 1, 0) becomes (0.5, 1, 0),
    // still at a right angle.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    const float* m = glm::value_ptr(model);
    const float* n = glm::value_ptr(normalMatrix);
    instances_.insert(instances_.end(), m, m + 16);
    instances_.insert(instances_.end(), n, n + 9);
    instances_.insert(instances_.end(), {color.x, color.y, color.z, color.w});
}

void GlRenderer::DrawRun(const GpuMesh& mesh, size_t firstInstance, size_t count, bool mirrored) {
    // A mirrored shape (negative scale) turns its faces' winding around.
    glFrontFace(mirrored ? GL_CCW : GL_CW);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // OpenGL 3.3 has no draw call that starts at a given instance, so the attribute pointers are
    // moved to the run's first one. For instance 3 the base is 3 * 116 = 348 bytes and the colour
    // starts at 348 + 100 = 448.
    const size_t base = firstInstance * kInstanceStride;
    auto at = [base](size_t floats) { return reinterpret_cast<void*>(base + floats * sizeof(float)); };
    for (unsigned column = 0; column < 4; ++column) {
        glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, kInstanceStride, at(4 * column));
    }
    for (unsigned column = 0; column < 3; ++column) {
        glVertexAttribPointer(6 + column, 3, GL_FLOAT, GL_FALSE, kInstanceStride, at(16 + 3 * column));
    }
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, kInstanceStride, at(25));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
}

void GlRenderer::Render(const CameraView& camera, const Lighting& light, const std::vector<DrawItem>& items,
                        const ParticleQuads& particles, int width, int height, float renderScale) {
    if (!ready_ || width <= 0 || height <= 0) return;
    // Rounds to the nearest pixel and never below 1: 1280 x 720 at scale 0.75 is drawn at 960 x
    // 540, then stretched to full size by the blit.
    const int scaledWidth = std::max(1, static_cast<int>(static_cast<float>(width) * renderScale + 0.5f));
    const int scaledHeight = std::max(1, static_cast<int>(static_cast<float>(height) * renderScale + 0.5f));
    if (scaledWidth == width && scaledHeight == height) {
        glBindFramebuffer(GL_FRAMEBUFFER, target_);
        DrawScene(camera, light, items, particles, width, height, true);
        return;
    }
    if (!Prepare(scene_, scaledWidth, scaledHeight)) {
        // The attempt is repeated each frame, so the flag keeps the log to one entry.
        if (!reportedOffscreen_) {
            log_.Error("The offscreen frame for the render scale could not be made; drawing at full size.");
            reportedOffscreen_ = true;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, target_);
        DrawScene(camera, light, items, particles, width, height, true);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
    DrawScene(camera, light, items, particles, scaledWidth, scaledHeight, true);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_);
    // Copies colour only; the scaled scene's depth stays behind. RenderModels does not miss it, as
    // it clears the depth before drawing.
    glBlitFramebuffer(0, 0, scaledWidth, scaledHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    // DrawScene left the viewport at the scaled size; whatever is drawn next on the target needs
    // the full one.
    glViewport(0, 0, width, height);
}

// Fills planned_ with the drawable items and sorts it into drawing order. The height is that of
// the frame really drawn, so a lower render scale also switches to coarse copies sooner. At 720
// lines and a 60 degree field of view, pixelsPerUnit is about 624.
void GlRenderer::PlanDrawing(const CameraView& camera, const std::vector<DrawItem>& items, int height) {
    // Pixels one world unit covers on the screen at a distance of one unit.
    const float pixelsPerUnit =
        static_cast<float>(height) / (2.0f * std::tan(glm::radians(camera.fieldOfView) * 0.5f));
    // Opaque shapes grouped by mesh, so each group is one instanced draw, and nearest first within it,
    // so the depth test skips what they cover; then the seen-through ones farthest first, so each
    // blends over what is behind it.
    planned_.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        const GpuMesh* mesh = Upload(item.mesh);
        if (!mesh) continue;
        const glm::vec3 offset = glm::vec3(item.model[3]) - camera.position;
        const float distance2 = glm::dot(offset, offset);
        if (mesh->far) {
            // The lengths of the matrix's first three columns are its scales per axis. The largest
            // counts, so a shape stretched along one axis is not taken for a small one.
            const float scale = std::max({glm::length(glm::vec3(item.model[0])), glm::length(glm::vec3(item.model[1])),
                                          glm::length(glm::vec3(item.model[2]))});
            const float across = 2.0f * mesh->radius * scale * pixelsPerUnit;
            // Tests across / distance < farPixels_ in squares, which spares the root and a
            // division by zero. With radius 1, scale 1 and 624 pixels per unit, across is about
            // 1247, so at 80 pixels the coarse copy takes over beyond some 15.6 units.
            if (across * across < farPixels_ * farPixels_ * distance2) mesh = mesh->far.get();
        }
        // The distance kept is the squared one, which sorts the same. A negative determinant means
        // an odd number of flipped axes: scale (-1, 1, 1) is mirrored, (-1, -1, 1) is not.
        planned_.push_back(Planned{i, mesh, distance2, item.color.w < 1.0f,
                                   glm::determinant(glm::mat3(item.model)) < 0.0f});
    }
    // Mesh addresses are compared only to bring equal meshes together. Transparent shapes ignore
    // the mesh, since their blending depends on distance, and so share a draw only when neighbours
    // happen to match.
    std::sort(planned_.begin(), planned_.end(), [](const Planned& a, const Planned& b) {
        if (a.transparent != b.transparent) return b.transparent;
        if (a.transparent) return a.distance > b.distance;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.mirrored != b.mirrored) return b.mirrored;
        return a.distance < b.distance;
    });
}

// Draws all planned shapes, then their outlines. Outline instances are appended behind the shapes
// in planned_ order, and the last loop walks the same order to find them: with 5 shapes of which
// two are outlined, the outlines are instances 5 and 6.
void GlRenderer::DrawPlanned(const std::vector<DrawItem>& items) {
    // Every instance of the frame goes up in one buffer; runs of one mesh are drawn together.
    instances_.clear();
    for (const Planned& p : planned_) AddInstance(items[p.item].model, items[p.item].color);
    const size_t shapes = planned_.size();
    for (const Planned& p : planned_) {
        const DrawItem& item = items[p.item];
        if (!item.outline) continue;
        const glm::vec3 size(glm::length(glm::vec3(item.model[0])), glm::length(glm::vec3(item.model[1])),
                             glm::length(glm::vec3(item.model[2])));
        // For a mesh one unit across and centred on its origin, this adds outlineWidth on each
        // side: size 2 and width 0.1 give a factor of 1.1, so 2.2 in all. The lower bound avoids
        // dividing by a zero scale.
        const glm::vec3 grow = (size + 2.0f * item.outlineWidth) / glm::max(size, glm::vec3(1e-4f));
        AddInstance(item.model * glm::scale(glm::mat4(1.0f), grow), item.outlineColor);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(float)), instances_.data(),
                 GL_STREAM_DRAW);

    // Shapes mark the stencil where they are drawn; outlines then fill a slightly larger copy outside it.
    glEnable(GL_STENCIL_TEST);
    // Only pixels that pass the depth test are marked, so the hidden parts of a shape leave no
    // mark.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilMask(0xFF);
    glUniform1i(uLit_, 1);
    for (size_t begin = 0; begin < shapes;) {
        const Planned& first = planned_[begin];
        size_t end = begin + 1;
        // Winding and depth writing are set per draw call, so a change in either ends the run just
        // as a new mesh does.
        while (end < shapes && planned_[end].mesh == first.mesh && planned_[end].mirrored == first.mirrored &&
               planned_[end].transparent == first.transparent) {
            ++end;
        }
        // Seen-through shapes must not hide what lies behind them in the depth buffer.
        glDepthMask(first.transparent ? GL_FALSE : GL_TRUE);
        DrawRun(*first.mesh, begin, end - begin, first.mirrored);
        begin = end;
    }
    glDepthMask(GL_TRUE);

    // Outlines now pass only where no shape left a mark, so they cover neither their own shape nor
    // another's. The zero write mask keeps them from adding marks.
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    glStencilMask(0x00);
    glUniform1i(uLit_, 0);
    size_t instance = shapes;
    for (const Planned& p : planned_) {
        // Uses the mesh chosen for the shape itself, coarse or full, so that the outline follows
        // the edge drawn.
        if (items[p.item].outline) DrawRun(*p.mesh, instance++, 1, p.mirrored);
    }
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);
    glBindVertexArray(0);
}

// Lays models over what the target already shows: the colour stays, while depth and stencil start
// empty, so the models hide one another but nothing drawn earlier hides them. The scissor and
// depth tests are both off on return.
void GlRenderer::RenderModels(const CameraView& camera, const Lighting& light,
                              const std::vector<DrawItem>& items, int width, int height) {
    if (!ready_ || width <= 0 || height <= 0 || items.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glDisable(GL_SCISSOR_TEST);  // the UI's clipping must not cut the depth clear
    DrawScene(camera, light, items, ParticleQuads{}, width, height, false);
    glDisable(GL_DEPTH_TEST);
}

// Draws one complete scene into the framebuffer the caller has bound. Width and height must be
// above zero, as the aspect ratio divides by the height.
void GlRenderer::DrawScene(const CameraView& camera, const Lighting& light,
                           const std::vector<DrawItem>& items, const ParticleQuads& particles, int width,
                           int height, bool clearColor) {
    glViewport(0, 0, width, height);
    glClearColor(camera.clearColor.x, camera.clearColor.y, camera.clearColor.z, camera.clearColor.w);
    glClearStencil(0);
    // glClear obeys the write masks, so both are opened first; a mask left closed by an earlier
    // draw would keep old depth or marks.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClear((clearColor ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Closed shapes hide their back faces anyway; skipping them halves what the rasteriser fills.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const glm::mat4 projection =
        glm::perspective(glm::radians(camera.fieldOfView), aspect, camera.nearPlane, camera.farPlane);
    const glm::mat4 view = ViewMatrix(camera);
    const glm::mat4 viewProjection = projection * view;
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(uLightDirection_, 1, glm::value_ptr(light.direction));
    glUniform3fv(uLightColor_, 1, glm::value_ptr(light.color));
    glUniform3fv(uAmbient_, 1, glm::value_ptr(light.ambient));

    PlanDrawing(camera, items, height);
    DrawPlanned(items);
    // Particles follow the shapes, so they blend over a finished picture.
    particles_.Draw(view, projection, particles);
    // Culling and winding go back to OpenGL's defaults for whoever draws next; blending and the
    // depth test stay on.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    ReleaseUnusedMeshes();
}

// Chooses where this frame goes; a target_ of 0 is the window. On false, DesktopClient reads the
// pixels before the swap instead of leaving them for later.
bool GlRenderer::BeginFrame(int width, int height) {
    target_ = 0;
    if (!ready_ || width <= 0 || height <= 0) return false;
    if (!Prepare(frame_, width, height)) {
        if (!reportedFrame_) {
            log_.Error("The offscreen frame could not be made; frames are drawn into the window.");
            reportedFrame_ = true;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    target_ = frame_.fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    return true;
}

// Does nothing when the frame went straight into the window. The copy leaves frame_ intact, so
// ReadFrame can still fetch it after the swap, until the next frame is drawn.
void GlRenderer::Present() {
    if (!target_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, frame_.width, frame_.height, 0, 0, frame_.width, frame_.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Reads the kept frame if its size matches the request, else the window's framebuffer. Rows arrive
// bottom first, as OpenGL counts them. The read binding is put back, so a call between other
// drawing does not disturb it.
RgbImage GlRenderer::ReadFrame(int width, int height) const {
    if (width <= 0 || height <= 0) return {};
    const bool offscreen = frame_.fbo && frame_.width == width && frame_.height == height;
    RgbImage image(width, height);
    static_assert(sizeof(Rgb) == 3, "pixels are read straight into the image");
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreen ? frame_.fbo : 0);
    // Pixels are 3 bytes with no padding between rows. At the default alignment of 4, a row 5
    // pixels wide would take 16 bytes instead of 15 and run past the image's end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, image.MutablePixels().data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return image;
}

}  // namespace platform
