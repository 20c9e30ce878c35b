/*
 * Builds two thin boxes under the bar when it starts, then in each late update takes over the main
 * camera's rotation and resizes the front box from the fill image. Start has to run first, since
 * LateUpdate works on the box it stores.
 */
#include "waves/turrets/TurretHealthBar.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/Renderer.h"

using namespace platform;

namespace {
const Color kBack(0.1f, 0.1f, 0.12f, 1.0f);
const Color kLevel(0.2f, 0.85f, 0.3f, 1.0f);

GameObject* AddBox(Transform& parent, const char* name, glm::vec3 size, Color color) {
    GameObject* box = parent.gameObject().world().CreateGameObject(name, &parent);
    box->transform().SetLocalScale(size);
    box->AddComponent<MeshFilter>()->mesh = PrimitiveMesh(PrimitiveType::Box);
    box->AddComponent<MeshRenderer>()->SetMaterial(Material::Create(name, color));
    return box;
}
}  // namespace

void TurretHealthBar::Start() {
    AddBox(transform(), "Back", glm::vec3(width, 0.14f, 0.02f), kBack);
    level_ = &AddBox(transform(), "Level", glm::vec3(width, 0.1f, 0.02f), kLevel)->transform();
}

void TurretHealthBar::LateUpdate() {
    if (Camera* camera = Camera::Main(world())) transform().SetRotation(camera->transform().GetRotation());
    const Image* image = fill.Get();
    Transform* filled = level_.Get();
    if (!image || !filled) return;
    const float amount = std::clamp(image->GetFillAmount(), 0.0f, 1.0f);
    // Emptied from the right, the left end staying put, just in front of the back.
    glm::vec3 scale = filled->GetLocalScale();
    scale.x = width * amount;
    filled->SetLocalScale(scale);
    // With width 1 and amount 0.25 the box is 0.25 wide and centred at -0.375, so it spans -0.5 to
    // -0.25 and keeps the back's left end.
    filled->SetLocalPosition(glm::vec3(-0.5f * width * (1.0f - amount), 0.0f, -0.01f));
}
