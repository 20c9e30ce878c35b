/*
 * Turns the World's objects into flat lists the renderer can draw: meshes as DrawItems and
 * particles as ParticleQuads. CollectScene picks the main camera, sets aside canvases that have a
 * camera of their own, and gathers the rest; CollectCanvasModels later gathers the meshes under
 * one such canvas. Both go through CollectRenderers, whose root and skip list decide which
 * renderers belong to the pass. The lists belong to the caller and are cleared on each call.
 */
#include "platform/desktop/SceneView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"

namespace platform {

namespace {

// Adds one draw item, or nothing when the renderer has no mesh. The item shares ownership of the
// mesh, and without a material it keeps DrawItem's default colour.
void AddItem(const Renderer& renderer, std::shared_ptr<const Mesh> mesh, const CameraView& camera,
             float pixelsToWorldAtUnit, std::vector<DrawItem>& items) {
    if (!mesh) return;
    DrawItem item;
    item.mesh = std::move(mesh);
    item.model = renderer.transform().LocalToWorldMatrix();
    if (auto material = renderer.GetMaterial()) item.color = material->color;
    // The highlight is authored in pixels; draw it that wide at the object's distance.
    if (auto* outline = renderer.gameObject().GetComponentInParent<Outline>(); outline && outline->isActiveAndEnabled()) {
        const float distance = glm::length(renderer.transform().GetPosition() - camera.position);
        item.outline = true;
        item.outlineColor = outline->outlineColor;
        // With a 60 degree view on 1080 rows a pixel spans about 0.00107 units at distance 1, so a
        // 4 pixel outline at distance 10 is about 0.043 units wide. The near plane is the least
        // distance used, which keeps the width from shrinking to nothing at the camera.
        item.outlineWidth = outline->outlineWidth * pixelsToWorldAtUnit * std::max(distance, camera.nearPlane);
    }
    items.push_back(std::move(item));
}

// World height of one pixel at distance 1: the view is 2 tan(fov / 2) high there, shared among the
// screen's rows. A height of zero or less counts as 1 to avoid dividing by zero.
float PixelsToWorldAtUnit(const CameraView& view, int screenHeight) {
    return 2.0f * std::tan(glm::radians(view.fieldOfView) * 0.5f) /
           static_cast<float>(std::max(screenHeight, 1));
}

// Every visible renderer under `root` (all of the World's when it is null), skipping those under the
// canvases in `skipped`.
void CollectRenderers(World& world, const Transform* root, const std::vector<const Transform*>& skipped,
                      const CameraView& view, int screenHeight, std::vector<DrawItem>& items) {
    const float pixelsToWorldAtUnit = PixelsToWorldAtUnit(view, screenHeight);
    auto wanted = [&](const Renderer& renderer) {
        if (!renderer.isActiveAndEnabled()) return false;
        const Transform& t = renderer.transform();
        if (root && !t.IsChildOf(*root)) return false;
        for (const Transform* canvas : skipped) {
            if (t.IsChildOf(*canvas)) return false;
        }
        return true;
    };
    for (MeshRenderer* renderer : world.FindObjectsOfType<MeshRenderer>()) {
        if (!wanted(*renderer)) continue;
        // A MeshRenderer draws the mesh of the MeshFilter beside it, while a skinned one holds its
        // own.
        auto* filter = renderer->GetComponent<MeshFilter>();
        if (filter) AddItem(*renderer, filter->mesh, view, pixelsToWorldAtUnit, items);
    }
    for (SkinnedMeshRenderer* renderer : world.FindObjectsOfType<SkinnedMeshRenderer>()) {
        if (wanted(*renderer)) AddItem(*renderer, renderer->sharedMesh, view, pixelsToWorldAtUnit, items);
    }
}

void CollectParticles(World& world, const CameraView& view, ParticleQuads& particles) {
    particles.Clear();
    for (ParticleSystem* system : world.FindObjectsOfType<ParticleSystem>()) {
        if (system->ParticleCount() == 0 || !system->isActiveAndEnabled()) continue;
        const bool local = system->simulationSpace == ParticleSpace::Local;
        // Local particles follow their system's transform, so their positions are converted here;
        // the others are already in world space. Only the position is converted, not the size.
        const glm::mat4 toWorld = local ? system->transform().LocalToWorldMatrix() : glm::mat4(1.0f);
        auto& into = system->blend == ParticleBlend::Additive ? particles.additive : particles.alpha;
        for (const Particle& p : system->Particles()) {
            const float size = system->SizeOf(p);
            // Written as a negation so that a NaN size is dropped as well.
            if (!(size > 0.0f)) continue;
            const glm::vec3 at = local ? glm::vec3(toWorld * glm::vec4(p.position, 1.0f)) : p.position;
            into.push_back(ParticleQuad{at, size, system->ColorOf(p), system->cameraOffset});
        }
    }
    const glm::vec3 eye = view.position;
    // Squared distances sort the same as real ones, without a square root.
    auto distance2 = [eye](const ParticleQuad& q) {
        const glm::vec3 d = q.position - eye;
        return glm::dot(d, d);
    };
    // Sorted after every system has been gathered, so particles of different systems interleave
    // correctly by depth. The camera offset plays no part in the order.
    std::sort(particles.alpha.begin(), particles.alpha.end(),
              [&](const ParticleQuad& a, const ParticleQuad& b) { return distance2(a) > distance2(b); });
}

}  // namespace

CameraView ViewOf(const Camera& camera) {
    CameraView view;
    view.position = camera.transform().GetPosition();
    view.rotation = camera.transform().GetRotation();
    view.fieldOfView = camera.fieldOfView;
    view.nearPlane = camera.nearClipPlane;
    view.farPlane = camera.farClipPlane;
    view.clearColor = camera.backgroundColor;
    return view;
}

bool CollectScene(World& world, int screenHeight, CameraView& view, std::vector<DrawItem>& items,
                  ParticleQuads& particles) {
    // Cleared before the camera is looked up, so a false return leaves empty lists rather than the
    // previous frame's; the view is then left as it was.
    items.clear();
    particles.Clear();
    Camera* camera = Camera::Main(world);
    if (!camera) return false;
    view = ViewOf(*camera);
    std::vector<const Transform*> canvasesWithModels;
    for (Canvas* canvas : world.FindObjectsOfType<Canvas>()) {
        if (canvas->worldCamera) canvasesWithModels.push_back(&canvas->transform());
    }
    CollectRenderers(world, nullptr, canvasesWithModels, view, screenHeight, items);
    CollectParticles(world, view, particles);
    return true;
}

// The counterpart of the skip list in CollectScene: only renderers under this canvas are taken,
// and nothing is skipped. Particles are not gathered here.
void CollectCanvasModels(const Canvas& canvas, int screenHeight, const CameraView& camera,
                         std::vector<DrawItem>& items) {
    items.clear();
    CollectRenderers(canvas.world(), &canvas.transform(), {}, camera, screenHeight, items);
}

bool SceneSunDirection(World& world, glm::vec3& direction) {
    GameObject* sun = world.Find("Directional Light");
    if (!sun || !sun->activeInHierarchy()) return false;
    direction = sun->transform().Forward();
    return true;
}

}  // namespace platform
