#include "content/PlayerLooks.h"

#include <string>

#include "platform/core/World.h"
#include "platform/render/PrimitiveMeshes.h"

using namespace platform;

namespace content {

namespace {

using MaterialList = std::vector<std::shared_ptr<Material>>;

const char kSkinMaterialsKey = 0;

// Each upgrade level's model: a capsule body, broader and brighter the higher the level, with a
// visor that shows where it faces.
struct LookSpec {
    const char* name;
    Color body;
    float width;
};
constexpr LookSpec kLooks[kCharacterLooks] = {
    {"Recruit", Color(0.55f, 0.55f, 0.5f, 1.0f), 0.8f},
    {"Scout", Color(0.35f, 0.6f, 0.35f, 1.0f), 0.85f},
    {"Veteran", Color(0.3f, 0.4f, 0.7f, 1.0f), 0.9f},
    {"Champion", Color(0.8f, 0.65f, 0.2f, 1.0f), 0.95f},
};

}  // namespace

const MaterialList& SkinMaterials(World& world) {
    auto* materials = static_cast<MaterialList*>(world.Static(
        &kSkinMaterialsKey,
        []() -> void* {
            return new MaterialList{
                Material::Create("SkinCrimson", Color(0.75f, 0.15f, 0.15f, 1.0f)),
                Material::Create("SkinAzure", Color(0.15f, 0.45f, 0.85f, 1.0f)),
                Material::Create("SkinEmerald", Color(0.1f, 0.65f, 0.35f, 1.0f)),
                Material::Create("SkinViolet", Color(0.5f, 0.25f, 0.7f, 1.0f)),
            };
        },
        [](void* p) { delete static_cast<MaterialList*>(p); }));
    return *materials;
}

std::vector<SkinnedMeshRenderer*> BuildCharacterLooks(Transform& root) {
    World& w = root.gameObject().world();
    const auto visor = Material::Create("Visor", Color(0.08f, 0.08f, 0.1f, 1.0f));
    std::vector<SkinnedMeshRenderer*> looks;
    for (int i = 0; i < kCharacterLooks; ++i) {
        const LookSpec& spec = kLooks[i];
        GameObject* look = w.CreateGameObject(std::string("Look").append(spec.name), &root);
        // The capsule is 2 high and centred: lift it onto the feet, slightly shorter than that.
        look->transform().SetLocalPosition(glm::vec3(0.0f, 0.9f, 0.0f));
        look->transform().SetLocalScale(glm::vec3(spec.width, 0.9f, spec.width));
        auto* body = look->AddComponent<SkinnedMeshRenderer>();
        body->sharedMesh = PrimitiveMesh(PrimitiveType::Capsule);
        body->SetMaterial(Material::Create(std::string(spec.name).append("Body"), spec.body));

        GameObject* front = w.CreateGameObject("Visor", &look->transform());
        front->transform().SetLocalPosition(glm::vec3(0.0f, 0.55f, 0.42f));
        front->transform().SetLocalScale(glm::vec3(0.7f, 0.18f, 0.2f));
        front->AddComponent<MeshFilter>()->mesh = PrimitiveMesh(PrimitiveType::Box);
        front->AddComponent<MeshRenderer>()->SetMaterial(visor);

        look->SetActive(i == 0);
        looks.push_back(body);
    }
    return looks;
}

}  // namespace content
