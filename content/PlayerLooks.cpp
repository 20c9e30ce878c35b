/*
 * Gives a character one capsule body per upgrade level, all built at once as children of its root,
 * so that a later change of level can switch objects on and off instead of building meshes. The
 * visor and the badges hang under each capsule and so inherit its scale and its visibility.
 */
#include "content/PlayerLooks.h"

#include <string>

#include "content/CharacterLooks.h"
#include "platform/core/World.h"
#include "platform/render/PrimitiveMeshes.h"

using namespace platform;

namespace content {

namespace {

// The body stays inside the character's capsule collider (1.8 high); higher levels are broader.
constexpr float kBodyHalfHeight = 0.9f;
constexpr float kBaseWidth = 0.8f;
constexpr float kWidthPerLevel = 0.05f;

GameObject* AddBox(GameObject& parent, const std::string& name, const glm::vec3& at, const glm::vec3& size,
                   const std::shared_ptr<Material>& material) {
    GameObject* box = parent.world().CreateGameObject(name, &parent.transform());
    box->transform().SetLocalPosition(at);
    box->transform().SetLocalScale(size);
    box->AddComponent<MeshFilter>()->mesh = PrimitiveMesh(PrimitiveType::Box);
    box->AddComponent<MeshRenderer>()->SetMaterial(material);
    return box;
}

}  // namespace

std::vector<SkinnedMeshRenderer*> BuildCharacterLooks(Transform& root) {
    World& w = root.gameObject().world();
    // Both materials are made on the first call and shared by the characters built later, so
    // changing one recolours them all.
    static const auto visor = Material::Create("Visor", Color(0.08f, 0.08f, 0.1f, 1.0f));
    static const auto badge = Material::Create("Upgrade Badge", Color(0.95f, 0.8f, 0.2f, 1.0f));
    std::vector<SkinnedMeshRenderer*> looks;
    for (int level = 0; level < looks::kCharacterModelCount; ++level) {
        GameObject* look = w.CreateGameObject("Level" + std::to_string(level), &root);
        const float width = kBaseWidth + kWidthPerLevel * static_cast<float>(level);
        // The capsule mesh is 2 high and centred: lift it onto the feet.
        look->transform().SetLocalPosition(glm::vec3(0.0f, kBodyHalfHeight, 0.0f));
        look->transform().SetLocalScale(glm::vec3(width, kBodyHalfHeight, width));
        auto* body = look->AddComponent<SkinnedMeshRenderer>();
        body->sharedMesh = PrimitiveMesh(PrimitiveType::Capsule);
        body->SetMaterial(looks::SkinMaterials().front());

        // In the look's own units (scaled by the body): the visor shows where it faces.
        AddBox(*look, "Visor", glm::vec3(0.0f, 0.55f, 0.42f), glm::vec3(0.7f, 0.18f, 0.2f), visor);
        for (int i = 0; i < level; ++i) {
            // Dividing by the width cancels the parent's scale, so the badges keep their size and
            // spacing on broader bodies. At level 2 the width is 0.9: badge 0 gets x = -0.3 / 0.9
            // and ends up 0.3 to the side, badge 1 gets 0 and sits in the middle.
            const float x = (-0.3f + 0.3f * static_cast<float>(i)) / width;
            AddBox(*look, "Badge" + std::to_string(i), glm::vec3(x, 1.2f, 0.0f),
                   glm::vec3(0.2f / width, 0.2f / kBodyHalfHeight, 0.2f / width), badge);
        }
        look->SetActive(level == 0);
        // The index in the result is the level; the character template copies the list into its
        // controller in this order.
        looks.push_back(body);
    }
    return looks;
}

}  // namespace content
