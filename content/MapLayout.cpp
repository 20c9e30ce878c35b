/*
 * Turns a scene's layout data into objects in two steps: FromJson reads the JSON into plain
 * structs, and BuildLayout creates blocks, then water, then template copies from them. Parsing
 * touches no World, and building reads the loaded layout without changing it. Optional keys fall
 * back to defaults, while a missing required key or a malformed vector ends the parse with an
 * exception.
 */
#include "content/MapLayout.h"

#include "content/PlayerTemplate.h"
#include "content/WorldTemplates.h"
#include "items/Water.h"
#include "persistence/snapshot/SavingTransformObject.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/math/Quaternion.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/Collider.h"

using nlohmann::json;
using namespace platform;

namespace content {

namespace {

glm::vec3 Vec3(const json& value) {
    // Exactly three elements are accepted, so a short or long list stops the parse instead of
    // being padded or cut. An element that is not a number throws in get<float>.
    if (!value.is_array() || value.size() != 3)
        throw json::type_error::create(302, "expected [x, y, z]", &value);
    return glm::vec3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>());
}

constexpr Color kWaterColour{0.2f, 0.45f, 0.85f, 1.0f};

GameObject* BuildBlock(World& w, const SceneLayout::Block& block) {
    if (!block.floor) {
        // Here the shape and the collider share one object, whereas a floor splits them between a
        // parent and its child.
        GameObject* go =
            AddShape(w, block.name, PrimitiveType::Box, nullptr, block.at, block.size, block.color);
        go->AddComponent<BoxCollider>();
        if (block.ground) go->SetLayer(layers::kGround);
        return go;
    }
    // A floor: the collider is the whole block, the look only its top face (a plane is 10 x 10).
    GameObject* go = w.CreateGameObject(block.name);
    go->transform().SetPosition(block.at);
    go->AddComponent<BoxCollider>(block.size);
    if (block.ground) go->SetLayer(layers::kGround);
    // The parent is unscaled, so these are plain lengths. A block of size 30 x 1 x 20 gets its
    // plane 0.5 above the centre, scaled 3 by 2, which covers the top face exactly.
    AddShape(w, "Floor", PrimitiveType::Plane, &go->transform(), glm::vec3(0.0f, block.size.y * 0.5f, 0.0f),
             glm::vec3(block.size.x / 10.0f, 1.0f, block.size.z / 10.0f), block.color);
    return go;
}

// Standing in the volume refills the player's drink containers; the aim and shots pass through it.
GameObject* BuildWater(World& w, const SceneLayout::Water& water) {
    GameObject* go = w.CreateGameObject(water.name);
    go->transform().SetPosition(water.at);
    go->SetLayer(layers::kIgnoreRaycast);
    go->AddComponent<Water>();
    // The volume is raised by half its height, so a water's position is the bottom of its volume,
    // unlike a block's, which is the centre. A volume 2 high reaches from that point to 2 above
    // it.
    go->AddComponent<BoxCollider>(water.size, glm::vec3(0.0f, water.size.y * 0.5f, 0.0f))->SetIsTrigger(true);
    AddShape(w, "Surface", PrimitiveType::Cylinder, &go->transform(), glm::vec3(0.0f, 0.02f, 0.0f),
             glm::vec3(water.size.x, 0.01f, water.size.z), kWaterColour);
    return go;
}

}  // namespace

// A list that is absent counts as empty, so a layout may hold placements alone. Within an entry
// the name or template and the vectors are required, and the flags default to false.
std::optional<SceneLayout> SceneLayout::FromJson(const json& json, Log& /*log*/) {
    SceneLayout layout;
    for (const auto& b : json.value("blocks", json::array())) {
        Block block;
        block.name = b.at("name").get<std::string>();
        block.at = Vec3(b.at("at"));
        block.size = Vec3(b.at("size"));
        // The check must come first: indexing a const JSON object with a key it lacks is
        // undefined.
        if (b.contains("color")) block.color = Color(Vec3(b["color"]), 1.0f);
        block.ground = b.value("ground", false);
        block.floor = b.value("floor", false);
        layout.blocks.push_back(block);
    }
    for (const auto& w : json.value("water", json::array())) {
        layout.water.push_back({w.at("name").get<std::string>(), Vec3(w.at("at")), Vec3(w.at("size"))});
    }
    for (const auto& at : json.value("enemySpawns", json::array())) layout.enemySpawns.push_back(Vec3(at));
    for (const auto& p : json.value("placements", json::array())) {
        Placement placement;
        placement.templateName = p.at("template").get<std::string>();
        placement.at = Vec3(p.at("at"));
        placement.yaw = p.value("yaw", 0.0f);
        placement.local = p.value("local", false);
        placement.sceneView = p.value("sceneView", false);
        placement.saving = p.value("saving", false);
        layout.placements.push_back(placement);
    }
    return layout;
}

BuiltLayout BuildLayout(World& world, const std::string& path, int firstSceneViewId) {
    // Stays empty when the layout cannot be loaded, so a caller gets empty lists and not an error.
    BuiltLayout built;
    std::shared_ptr<SceneLayout> layout = world.GetResources().Load<SceneLayout>(path);
    if (!layout) return built;  // the resources logged why
    for (const SceneLayout::Block& block : layout->blocks) built.objects.push_back(BuildBlock(world, block));
    for (const SceneLayout::Water& water : layout->water) built.objects.push_back(BuildWater(world, water));
    built.enemySpawns = layout->enemySpawns;
    int viewId = firstSceneViewId;
    for (const SceneLayout::Placement& p : layout->placements) {
        GameObject* go = world.Instantiate(p.templateName, p.at, Euler(0.0f, p.yaw, 0.0f));
        if (!go) continue;  // the World logged the unknown template
        built.objects.push_back(go);
        auto* view = go->GetComponent<net::NetworkView>();
        // A local copy loses its network view at once, before the scene goes on, so it is not tied
        // to objects on other devices.
        if (p.local && view) world.DestroyImmediate(view);
        if (p.sceneView && view) view->SetSceneViewId(viewId);
        if (p.sceneView) ++viewId;  // the same ids on every device, whatever each one could make
        // The tag marks the object for the world snapshot; untagged placements carry no such mark
        // from here.
        if (p.saving) go->SetTag(Pellindor::Saving::SavingTransformObject::kTag);
    }
    return built;
}

}  // namespace content
