/*
 * Supplies the shared skin list and builds a character model out of primitive meshes. Each model
 * is a parent object with a capsule body, made first so that it is the first child, followed by
 * one badge per level. The skin comes from the caller, while all badges share one material.
 */
#include "content/CharacterLooks.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/Renderer.h"

using namespace platform;

namespace content::looks {

const std::vector<std::shared_ptr<Material>>& SkinMaterials() {
    // Materials are shared read-only assets, like the primitive meshes: one list serves every device.
    static const std::vector<std::shared_ptr<Material>> skins{
        Material::Create("Skin Sand", Color(0.85f, 0.72f, 0.50f, 1.0f)),
        Material::Create("Skin Crimson", Color(0.80f, 0.15f, 0.18f, 1.0f)),
        Material::Create("Skin Forest", Color(0.15f, 0.55f, 0.25f, 1.0f)),
        Material::Create("Skin Night", Color(0.20f, 0.22f, 0.55f, 1.0f)),
    };
    return skins;
}

GameObject* MakeCharacterModel(GameObject& parent, int level, const std::shared_ptr<Material>& skin) {
    World& world = parent.world();
    GameObject* model = world.CreateGameObject("Level" + std::to_string(level), &parent.transform());
    model->transform().SetLocalPosition(glm::vec3(0.0f));

    GameObject* body = world.CreateGameObject("Body", &model->transform());
    // Level 0 gives 1 and level 3 gives 1.36. The same factor raises the centre and stretches the
    // height, so a mesh reaching one unit below its centre still stands on the model's origin.
    const float growth = 1.0f + 0.12f * static_cast<float>(level);
    body->transform().SetLocalPosition(glm::vec3(0.0f, growth, 0.0f));
    body->transform().SetLocalScale(glm::vec3(0.8f * growth, growth, 0.8f * growth));
    auto* skinned = body->AddComponent<SkinnedMeshRenderer>();
    skinned->sharedMesh = PrimitiveMesh(PrimitiveType::Capsule);
    skinned->SetMaterial(skin);

    static const auto badgeMaterial = Material::Create("Upgrade Badge", Color(0.95f, 0.80f, 0.20f, 1.0f));
    // Level 0 gets no badge; level 3 gets them at x -0.3, 0 and 0.3, at height 2.97. The row
    // starts at a fixed left edge, so fewer badges sit off centre.
    for (int i = 0; i < level; ++i) {
        GameObject* badge = world.CreateGameObject("Badge" + std::to_string(i), &model->transform());
        badge->transform().SetLocalPosition(
            glm::vec3(-0.3f + 0.3f * static_cast<float>(i), 2.0f * growth + 0.25f, 0.0f));
        badge->transform().SetLocalScale(glm::vec3(0.22f));
        badge->AddComponent<MeshFilter>()->mesh = PrimitiveMesh(PrimitiveType::Box);
        badge->AddComponent<MeshRenderer>()->SetMaterial(badgeMaterial);
    }
    return model;
}

}  // namespace content::looks
