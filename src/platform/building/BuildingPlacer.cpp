/*
 * Keeps a preview object where the camera's centre ray lands and makes real parts from it. In
 * placement mode each Update aims again, creates or moves the preview and stores in canPlace_
 * whether the spot is free; PlaceCurrentPreview repeats that step before instantiating the
 * template a second time. Removing and editing use the same ray, but look for the PlacedPart
 * component that placing adds.
 */
#include "platform/building/BuildingPlacer.h"

#include <algorithm>
#include <vector>

#include "platform/building/BuildingPartRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"

namespace platform::building {

namespace {
// The preview keeps only what shows and what takes space; its colliders become triggers so it
// pushes nothing.
void StripToShape(GameObject& root) {
    for (Transform* t : root.GetComponentsInChildren<Transform>(true)) {
        std::vector<Component*> doomed;
        for (const auto& component : t->gameObject().Components()) {
            Component* c = component.get();
            if (!c->IsAlive() || dynamic_cast<Transform*>(c) || dynamic_cast<Renderer*>(c) ||
                dynamic_cast<MeshFilter*>(c)) {
                continue;
            }
            if (auto* collider = dynamic_cast<Collider*>(c)) {
                collider->SetIsTrigger(true);
                continue;
            }
            // Collected first and destroyed after the loop, so the component list does not change
            // while it is being walked.
            doomed.push_back(c);
        }
        for (Component* c : doomed) root.world().DestroyImmediate(c);
    }
}

// Lets Aim and PlaceIsFree ignore the preview's own colliders, which would otherwise catch the ray
// or block the spot.
bool InHierarchyOf(const GameObject& object, const GameObject& root) {
    return object.transform().IsChildOf(root.transform());
}
}  // namespace

// Only the name changes here; UpdatePreview swaps the preview once it sees that previewPart_
// differs.
void BuildingPlacer::SelectPart(const std::string& partName) { selectedPart_ = partName; }

// Leaving placement drops the preview whatever the flag says; the flag matters only when the new
// mode is Placement.
void BuildingPlacer::ChangeMode(BuildMode mode, bool clearPreview) {
    mode_ = mode;
    if (clearPreview || mode != BuildMode::Placement) ClearPreview();
}

Camera* BuildingPlacer::AimCamera() const {
    if (Camera* own = camera.Get()) return own;
    return Camera::Main(world());
}

// Leaves `hit` untouched when it returns false. The first candidate that is not part of the
// preview wins, so the result depends on the order RaycastAll returns.
bool BuildingPlacer::Aim(RaycastHit& hit) const {
    const Camera* cam = AimCamera();
    if (!cam) return false;
    const Ray ray = cam->ViewportPointToRay(glm::vec3(0.5f, 0.5f, 0.0f));
    PhysicsWorld& physics = world().GetService<PhysicsWorld>();
    const GameObject* preview = preview_.Get();
    for (const RaycastHit& candidate :
         physics.RaycastAll(ray.origin, ray.direction, maxDistance, surfaceLayers)) {
        const Collider* collider = candidate.collider.Get();
        if (!collider || (preview && InHierarchyOf(collider->gameObject(), *preview))) continue;
        hit = candidate;
        return true;
    }
    return false;
}

PlacedPart* BuildingPlacer::AimedPart() const {
    RaycastHit hit;
    if (!Aim(hit) || !hit.collider) return nullptr;
    // The collider may sit on a child object, so the marker is searched for up the hierarchy.
    // Plain ground gives nullptr.
    return hit.collider->gameObject().GetComponentInParent<PlacedPart>();
}

// Also resets the state tied to the preview, so canPlace_ cannot stay true without one.
void BuildingPlacer::ClearPreview() {
    if (GameObject* preview = preview_.Get()) world().DestroyImmediate(preview);
    preview_.Reset();
    previewPart_.clear();
    canPlace_ = false;
}

// A part stands on what the aim met; resting on it is only touching, which the tolerance allows.
bool BuildingPlacer::PlaceIsFree(const GameObject& preview) const {
    PhysicsWorld& physics = world().GetService<PhysicsWorld>();
    for (const Collider* own : preview.GetComponentsInChildren<Collider>()) {
        const Bounds bounds = own->GetBounds();
        // Each side shrinks by 0.02: an extent of 0.5 tests 0.48, and one of 0.01 stops at 0
        // instead of turning negative.
        const glm::vec3 half = glm::max(bounds.extents - glm::vec3(kTouchTolerance), glm::vec3(0.0f));
        for (Collider* other : physics.OverlapBox(bounds.center, half)) {
            if (InHierarchyOf(other->gameObject(), preview)) continue;
            return false;
        }
    }
    // Reached without any test when the preview has no colliders, so such a part fits anywhere.
    return true;
}

void BuildingPlacer::UpdatePreview() {
    const std::string templateName = world().GetService<BuildingPartRegistry>().TemplateOf(selectedPart_);
    if (templateName.empty()) {
        ClearPreview();
        return;
    }
    // Must come before the `!preview_` check below, so a changed selection gets its new preview in
    // this same call.
    if (previewPart_ != selectedPart_) ClearPreview();
    RaycastHit hit;
    const bool aimed = Aim(hit);
    if (!preview_) {
        if (!aimed) return;
        GameObject* preview = world().Instantiate(templateName, hit.point);
        if (!preview) return;  // the World logged it
        StripToShape(*preview);
        preview_ = preview;
        previewPart_ = selectedPart_;
    }
    GameObject* preview = preview_.Get();
    // With nothing aimed at, an existing preview stays at its last position but cannot be placed.
    if (!aimed) {
        canPlace_ = false;
        return;
    }
    // Moved before the test, because PlaceIsFree reads the bounds of the preview's colliders where
    // they stand.
    preview->transform().SetPosition(hit.point);
    canPlace_ = PlaceIsFree(*preview);
}

void BuildingPlacer::Update() {
    if (mode_ == BuildMode::Placement) UpdatePreview();
}

// The preview is an object of its own, so it has to be removed explicitly when the placer is
// disabled.
void BuildingPlacer::OnDisable() { ClearPreview(); }

GameObject* BuildingPlacer::PlaceCurrentPreview(const std::function<bool()>& confirm) {
    if (mode_ != BuildMode::Placement) return nullptr;
    UpdatePreview();  // the aim and the place as they are now, not as the last frame left them
    GameObject* preview = preview_.Get();
    if (!preview || !canPlace_) return nullptr;
    // Looked up before `confirm` runs, so the caller's code cannot change which template is
    // placed.
    const std::string templateName = world().GetService<BuildingPartRegistry>().TemplateOf(previewPart_);
    if (confirm && !confirm()) return nullptr;
    // Built from the template, not copied from the preview, which has lost its other components
    // and has trigger colliders.
    GameObject* part = world().Instantiate(templateName, preview->transform().GetPosition(),
                                           preview->transform().GetRotation());
    if (!part) return nullptr;
    // Set before the event is raised, so listeners can already read the part's name.
    part->AddComponent<PlacedPart>()->partName = previewPart_;
    placed_.Raise(part);
    return part;
}

// Does not check the mode; the caller decides when removal applies.
bool BuildingPlacer::RemoveAimed() {
    PlacedPart* part = AimedPart();
    if (!part) return false;
    world().Destroy(&part->gameObject());
    return true;
}

bool BuildingPlacer::EditAimed() {
    PlacedPart* part = AimedPart();
    if (!part) return false;
    // Copied because the component holding the name is destroyed on the next line.
    const std::string name = part->partName;
    // Destroyed at once, so the old part does not block the spot when the preview for its
    // replacement is tested.
    world().DestroyImmediate(&part->gameObject());
    SelectPart(name);
    ChangeMode(BuildMode::Placement, true);
    return true;
}

}  // namespace platform::building
