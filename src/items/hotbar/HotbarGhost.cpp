// Turret placement from the hotbar: a stripped, tinted copy of the turret (the ghost) stands where
// the placement ray meets the ground ahead; the turret is placed there once the place is free.
#include <algorithm>

#include "items/GameItems.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/hotbar/GlobalItemDescription.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "player/locomotion/ThirdPersonControllerV2.h"
#include "waves/turrets/Turret.h"

using namespace platform;

namespace {
// Our physics reports colliders that merely touch the query box; a ghost resting on the ground or
// against a wall only touches them, so the test box is this much smaller on every side.
constexpr float kTouchTolerance = 0.02f;

bool InHierarchyOf(const GameObject& object, const GameObject& root) {
    return object.transform().IsChildOf(root.transform());
}
}  // namespace

// The ray from above the drop point straight down; the ghost stands where it meets something, on its
// foot (lowered into what was hit, it would stand inside any ground with thickness and never be free).
// The ghost never stands on itself, so its own colliders are passed through.
bool Inventory1::CastPlacementRay(glm::vec3& point) const {
    glm::vec3 origin;
    if (!DropPoint(origin)) return false;
    PhysicsWorld& physics = world().GetService<PhysicsWorld>();
    const GameObject* ghost = ghostObj.Get();
    for (const RaycastHit& hit : physics.RaycastAll(origin, glm::vec3(0.0f, -1.0f, 0.0f))) {
        const Collider* collider = hit.collider.Get();
        if (!collider || (ghost && InHierarchyOf(collider->gameObject(), *ghost))) continue;
        point = hit.point;
        return true;
    }
    return false;
}

bool Inventory1::PlayerJumped() const {
    const Transform* owner = player.Get();
    const auto* movement =
        owner ? owner->gameObject().GetComponentInChildren<ThirdPersonControllerV2>(true) : nullptr;
    return movement && movement->jumped();
}

void Inventory1::StartGhost(const char* startedLog) {
    DestroyGhostObject();
    InventorySlot1* slot = SelectedSlot();
    const Item1* item = slot ? slot->item.Get() : nullptr;
    if (!item) return;
    glm::vec3 point;
    if (!CastPlacementRay(point)) return;
    const GameItems* catalogue = GameItems::Instance();
    const GameObject* entry = catalogue ? catalogue->GetItemByID(item->id) : nullptr;
    if (!entry) {
        if (!catalogue) Debug::LogError("No item catalogue: no ghost for '" + item->id + "'.");
        return;
    }
    GameObject* ghost = world().Instantiate(*entry, point, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (!ghost) return;  // the World logged it
    ghostObj = ghost;
    StripGhost(*ghost);
    CheckBoundsCollision(*ghost);
    dropStarted = true;
    Debug::Log(startedLog);
}

bool Inventory1::FollowWithGhost(bool placePressed) {
    GameObject* ghost = ghostObj.Get();
    if (!ghost) {  // destroyed from outside (a scene change): back to no ghost
        dropStarted = false;
        canDrop = false;
        return false;
    }
    Debug::Log("Drop has started");
    glm::vec3 point;
    if (CastPlacementRay(point)) ghost->transform().SetPosition(point);
    const bool blocked = CheckBoundsCollision(*ghost);
    canDrop = !blocked;
    if (blocked || !placePressed || PlayerJumped()) return false;
    Debug::Log("Drop 2 ended");
    DropItem();
    DestroyGhostObject();
    return true;
}

// On touch screens the first press shows the ghost ahead of the player; the next one moves it to the
// current aim and places the turret when the place is free.
void Inventory1::ItemDropUI() {
    dropPressedUI = true;
    if (canUseScroll && !dropStarted) {
        HideHand();
        InventorySlot1* slot = SelectedSlot();
        const Item1* selected = slot ? slot->item.Get() : nullptr;
        if (!selected || !selected->GetComponent<Turret>()) {
            DropItem();
            return;
        }
        StartGhost("Drop startedUI");
        if (dropStarted) dropPressedUI = false;  // the press that shows the ghost does not place it
    }
    if (dropStarted && FollowWithGhost(dropPressedUI)) dropPressedUI = false;
}

void Inventory1::DropItemUI() {
    dropPressedUI = true;
    if (GlobalItemDescription* panel = GlobalItemDescription::Instance()) panel->HideMobileDropUI();
}

void Inventory1::DestroyGhostObject() {
    if (GameObject* ghost = ghostObj.Get()) {
        ghost->transform().SetPosition(kGhostParking);
        world().Destroy(ghost);
        Debug::Log("Destroyed ghost obj");
    }
    ghostObj.Reset();
    dropStarted = false;
    canDrop = false;
}

// Only what shows and what occupies space stays: renderers, mesh filters and colliders (as triggers,
// so the ghost pushes nothing). Behaviour, network identity and bodies go at once.
void Inventory1::StripGhost(GameObject& ghost) {
    std::vector<GameObject*> objects{&ghost};
    for (size_t i = 0; i < objects.size(); ++i) {
        for (Transform* child : objects[i]->transform().Children()) {
            if (child->gameObject().activeSelf()) objects.push_back(&child->gameObject());
        }
    }
    for (GameObject* object : objects) {
        std::vector<Component*> doomed;
        for (const auto& component : object->Components()) {
            Component* c = component.get();
            if (!c->IsAlive() || dynamic_cast<Transform*>(c)) continue;
            if (dynamic_cast<MeshRenderer*>(c) || dynamic_cast<MeshFilter*>(c)) continue;
            if (auto* collider = dynamic_cast<Collider*>(c)) {
                collider->SetIsTrigger(true);
                continue;
            }
            doomed.push_back(c);
        }
        for (Component* c : doomed) world().DestroyImmediate(c);
    }
    DestroyEmptyChildren(ghost.transform());
}

void Inventory1::DestroyEmptyChildren(Transform& parent) {
    for (int i = parent.ChildCount() - 1; i >= 0; --i) {
        Transform* child = parent.Children()[static_cast<size_t>(i)];
        DestroyEmptyChildren(*child);
        const auto& components = child->gameObject().Components();
        const auto alive =
            std::count_if(components.begin(), components.end(), [](const auto& c) { return c->IsAlive(); });
        if (child->ChildCount() == 0 && alive <= 1)
            child->gameObject().world().DestroyImmediate(&child->gameObject());
    }
}

bool Inventory1::CheckBoundsCollision(GameObject& obj) {
    GlobalItemDescription* panel = GlobalItemDescription::Instance();
    auto tint = [&](bool blocked) {
        if (!panel) return;
        SetMaterialsRecursively(obj.transform(),
                                blocked ? panel->cantBuildMaterial : panel->canBuildMaterial);
    };
    const Collider* own = obj.GetComponent<Collider>();
    if (!own) {
        Debug::LogError("The ghost '" + obj.GetName() +
                        "' has no collider to test its place with; it stays blocked.");
        tint(true);
        return true;
    }
    const Bounds bounds = own->GetBounds();
    const glm::vec3 half = glm::max(bounds.extents - glm::vec3(kTouchTolerance), glm::vec3(0.0f));
    PhysicsWorld& physics = world().GetService<PhysicsWorld>();
    for (Collider* other :
         physics.OverlapBox(bounds.center, half, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), kAllLayers)) {
        const GameObject& otherObject = other->gameObject();
        // Copies of one template share a name; a ghost never blocks itself.
        if (otherObject.GetName() == obj.GetName() || InHierarchyOf(otherObject, obj)) continue;
        Debug::Log("Collision with: " + otherObject.GetName());
        tint(true);
        return true;
    }
    tint(false);
    Debug::Log("No collision!");
    return false;
}

void Inventory1::SetMaterialsRecursively(Transform& root, const std::shared_ptr<Material>& mat) {
    for (MeshRenderer* renderer : root.gameObject().GetComponentsInChildren<MeshRenderer>(true)) {
        renderer->ReplaceAllMaterials(mat);
    }
}
