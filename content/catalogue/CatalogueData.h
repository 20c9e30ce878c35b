#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/render/Color.h"
#include "platform/render/PrimitiveMeshes.h"

namespace platform {
class World;
}

// The game's catalogue as data (resources/Items/Catalogue.json): every item kind, the resources of the
// map, the buildings with their recipes, the building parts with their costs, the research tree, the
// furnace's alloy and the personal crafting list. Items are named by their template everywhere.
namespace content::catalogue {

// One primitive shape of an object's stand-in look, in the object's own space.
struct Shape {
    platform::PrimitiveType type = platform::PrimitiveType::Box;
    glm::vec3 at{0.0f};
    glm::vec3 size{1.0f};
    glm::vec3 rotation{0.0f};  // Euler angles in degrees
    platform::Color color{1.0f};
};

// Units of a material (by template).
struct Amount {
    std::string templateName;
    int amount = 0;
};

enum class ItemKind { Material, Tool, Seed, Plant, Food, Drink, Potion, Wearable };

struct ItemEntry {
    std::string templateName;
    std::string id;
    std::string name;
    std::string description;
    ItemKind kind = ItemKind::Material;
    int stack = 1;
    bool networked = false;  // carries a network view (its pickups hide it for the whole room)
    std::string byProduct;   // what the furnace turns it into
    std::vector<Amount> recipe;
    std::vector<Amount> upgradeRecipe;
    float craftingTime = 10.0f;
    std::vector<Shape> look;
    std::string tool;                 // a tool's kind: "axe", "pickaxe"
    std::vector<float> miningSpeeds;  // a tool's levels, level 0 first
    float restores = 0.0f;            // food, drink, potion
    int drinkLevels = 1;              // a drink container's icons, full first
    std::vector<std::string> plantSteps;
    float growSpeed = 0.05f;
    float waterUsageRate = 0.1f;
    std::string wear;  // a wearable's slot kind: "tool", "backpack"
};

struct ResourceEntry {
    std::string templateName;
    std::string id;
    std::string name;
    std::string material;
    float health = 1.0f;
    std::string tool;      // the tool kind needed, or empty
    std::string toolItem;  // the template of a tool of that kind
    int amount = 0;        // ejections before the one that finishes it
    float respawnTime = 30.0f;
    glm::vec3 colliderCenter{0.0f, 0.5f, 0.0f};
    glm::vec3 colliderSize{1.0f};
    std::vector<Shape> look;
};

struct BuildingEntry {
    std::string templateName;
    std::string id;
    std::string name;
    std::string description;
    std::string builder;  // storage, workbench, furnace, upgrade, research, farm
    std::vector<Amount> recipe;
    float craftingTime = 10.0f;
    bool isUpgrade = false;
    std::string upgrade;  // the building it is upgraded into at its own station
    int slots = 0;
    int level = 0;
    float burnDuration = 10.0f;
    std::vector<std::string> craftables;
    glm::vec3 size{1.0f};
    platform::Color color{1.0f};
};

// A part of the building menu: its template (a plain block when it has its own size) and its cost.
struct PartEntry {
    std::string name;
    std::string templateName;
    std::vector<Amount> cost;
    std::optional<glm::vec3> size;
    platform::Color color{1.0f};
};

// The recipe of an item whose template another part of the game registers (the turret).
struct RecipeEntry {
    std::string templateName;
    std::vector<Amount> recipe;
    float craftingTime = 10.0f;
};

struct ResearchEntry {
    std::string item;
    float time = 5.0f;
    int tier = 1;
    std::string next;
};

struct GameCatalogue {
    static constexpr const char* kResourceType = "GameCatalogue";
    static constexpr const char* kPath = "Items/Catalogue";

    std::vector<ItemEntry> items;
    std::vector<ResourceEntry> resources;
    std::vector<BuildingEntry> buildings;
    std::vector<PartEntry> parts;
    std::vector<RecipeEntry> recipes;
    std::vector<ResearchEntry> research;
    std::string researchCentre;
    std::string alloyIngredient1, alloyIngredient2, alloyProduct;
    std::vector<std::string> personalCrafting;

    static std::optional<GameCatalogue> FromJson(const nlohmann::json& json, platform::Log& log);

    const ItemEntry* FindItem(const std::string& templateName) const;
    const BuildingEntry* FindBuilding(const std::string& templateName) const;
    const RecipeEntry* FindRecipe(const std::string& templateName) const;
    // Every template of something that can sit in an inventory: items, resources' kinds and buildings.
    std::vector<std::string> InventoryTemplates() const;
};

// The World's catalogue, read once; nullptr (logged) when the file is missing or broken.
std::shared_ptr<const GameCatalogue> Load(platform::World& world);

}  // namespace content::catalogue
