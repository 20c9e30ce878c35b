/*
 * Turns the World's current state into plain draw data for one frame. The main camera is read
 * first because the outline widths of the items depend on its position, field of view and near
 * plane. Mesh renderers and skinned renderers then go through the same helper, which appends one
 * item per renderer that has a mesh.
 */
#include "platform/desktop/SceneView.h"

#include <cmath>

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Outline.h"
#include "platform/render/Renderer.h"

namespace platform {

namespace {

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
        // The near plane is the least distance used, so an outline keeps some width when the
        // camera sits on the object's origin.
        item.outlineWidth = outline->outlineWidth * pixelsToWorldAtUnit * std::max(distance, camera.nearPlane);
    }
    items.push_back(std::move(item));
}

}  // namespace

bool CollectScene(World& world, int screenHeight, CameraView& view, std::vector<DrawItem>& items) {
    items.clear();
    Camera* camera = Camera::Main(world);
    if (!camera) return false;
    view.position = camera->transform().GetPosition();
    view.rotation = camera->transform().GetRotation();
    view.fieldOfView = camera->fieldOfView;
    view.nearPlane = camera->nearClipPlane;
    view.farPlane = camera->farClipPlane;
    view.clearColor = camera->backgroundColor;
    // World units one pixel covers at distance 1. With a 60 degree view and 1080 rows it is 2 *
    // tan(30°) / 1080, about 0.00107, so a 4 pixel outline at distance 10 is about 0.043 units
    // wide. The height is raised to at least 1 to avoid dividing by zero.
    const float pixelsToWorldAtUnit =
        2.0f * std::tan(glm::radians(view.fieldOfView) * 0.5f) / static_cast<float>(std::max(screenHeight, 1));

    for (MeshRenderer* renderer : world.FindObjectsOfType<MeshRenderer>()) {
        if (!renderer->isActiveAndEnabled()) continue;
        auto* filter = renderer->GetComponent<MeshFilter>();
        if (filter) AddItem(*renderer, filter->mesh, view, pixelsToWorldAtUnit, items);
    }
    for (SkinnedMeshRenderer* renderer : world.FindObjectsOfType<SkinnedMeshRenderer>()) {
        if (renderer->isActiveAndEnabled()) AddItem(*renderer, renderer->sharedMesh, view, pixelsToWorldAtUnit, items);
    }
    return true;
}

bool SceneSunDirection(World& world, glm::vec3& direction) {
    GameObject* sun = world.Find("Directional Light");
    if (!sun || !sun->activeInHierarchy()) return false;
    direction = sun->transform().Forward();
    return true;
}

}  // namespace platform
