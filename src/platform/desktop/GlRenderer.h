#pragma once

#include <algorithm>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/desktop/ParticleRenderer.h"
#include "platform/log/Log.h"
#include "platform/render/Material.h"
#include "platform/render/RgbImage.h"

namespace platform {

// One shape to draw this frame.
struct DrawItem {
    std::shared_ptr<const Mesh> mesh;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    bool outline = false;  // the highlight drawn around an aimed object
    glm::vec4 outlineColor{1.0f, 0.85f, 0.2f, 1.0f};
    float outlineWidth = 0.04f;  // in world units around the shape
};

// Where the frame is seen from, in the game's convention: +z forward, +y up, +x right.
struct CameraView {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    glm::vec4 clearColor{0.19f, 0.3f, 0.47f, 1.0f};
};

struct Lighting {
    glm::vec3 direction{0.3f, -1.0f, 0.5f};  // the way the light travels
    glm::vec3 color{1.0f, 0.96f, 0.84f};
    glm::vec3 ambient{0.35f, 0.37f, 0.42f};
};

// Draws meshes with one directional light and ambient light on an OpenGL 3.3 core context that the
// caller has made current. Meshes are uploaded when first drawn and released once nothing holds them;
// the shapes sharing a mesh are drawn together, as instances.
class GlRenderer {
public:
    explicit GlRenderer(Log& log) : log_(log), particles_(log) {}
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders and uploads the shapes; false (logged) when the context can't do it.
    bool Initialize();
    // Points the frame's drawing at an offscreen frame of width x height, kept until the next frame so
    // it can be read back after the window showed it. False (logged once) when the driver can't make
    // one: the frame is then drawn straight into the window.
    bool BeginFrame(int width, int height);
    // Copies the offscreen frame into the window's framebuffer, ready to be swapped.
    void Present();
    // Draws the shapes, then the particles, into the frame of width x height; a render scale other
    // than 1 draws the 3D view at that fraction of the size offscreen and stretches it over the frame.
    void Render(const CameraView& camera, const Lighting& light, const std::vector<DrawItem>& items,
                const ParticleQuads& particles, int width, int height, float renderScale = 1.0f);
    // Draws shapes over what the frame already shows (a canvas's models over its pictures), seen from
    // their own camera, at full size.
    void RenderModels(const CameraView& camera, const Lighting& light, const std::vector<DrawItem>& items,
                      int width, int height);
    // Detailed shapes that span fewer pixels than this on the screen are drawn with a coarse copy.
    void SetFarDetailPixels(float pixels) { farPixels_ = std::max(pixels, 0.0f); }
    // The frame as an image (bottom row first, like the screen): the offscreen frame when there is one,
    // else the window's framebuffer.
    RgbImage ReadFrame(int width, int height) const;

    static glm::mat4 ViewMatrix(const CameraView& camera);

private:
    struct GpuMesh {
        std::weak_ptr<const Mesh> source;
        size_t vertexCount = 0;
        size_t triangleCount = 0;
        unsigned vao = 0, vertexBuffer = 0, indexBuffer = 0;
        int indexCount = 0;
        float radius = 0.0f;           // of the sphere around the mesh's origin that holds it
        std::unique_ptr<GpuMesh> far;  // the coarse copy, for detailed meshes
    };
    void FillBuffers(GpuMesh& mesh, const Mesh& source);
    void Free(GpuMesh& mesh);
    // The 3D view drawn apart from the window, at the render scale's size.
    struct Offscreen {
        unsigned fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    bool Prepare(Offscreen& target, int width, int height);
    void Release(Offscreen& target);
    void DrawScene(const CameraView& camera, const Lighting& light, const std::vector<DrawItem>& items,
                   const ParticleQuads& particles, int width, int height, bool clearColor);
    const GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh);
    void ReleaseUnusedMeshes();
    struct Planned {
        size_t item;
        const GpuMesh* mesh;
        float distance;  // squared, from the camera
        bool transparent;
        bool mirrored;
    };
    void PlanDrawing(const CameraView& camera, const std::vector<DrawItem>& items, int height);
    void DrawPlanned(const std::vector<DrawItem>& items);
    void AddInstance(const glm::mat4& model, const glm::vec4& color);
    void DrawRun(const GpuMesh& mesh, size_t firstInstance, size_t count, bool mirrored);

    Log& log_;
    ParticleRenderer particles_;
    unsigned program_ = 0;
    int uViewProjection_ = -1, uLightDirection_ = -1, uLightColor_ = -1, uAmbient_ = -1, uLit_ = -1;
    unsigned instanceBuffer_ = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    bool ready_ = false;
    Offscreen scene_;
    Offscreen frame_;
    unsigned target_ = 0;  // the framebuffer this frame is drawn into
    bool reportedOffscreen_ = false;
    bool reportedFrame_ = false;
    float farPixels_ = 160.0f;
    std::vector<Planned> planned_;  // this frame's items in drawing order
    std::vector<float> instances_;  // their per-instance data, then the outlines'
};

}  // namespace platform
