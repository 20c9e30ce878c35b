/*
 * Puts together what the base's buildings share: the visible body with its collider, the item
 * record with its recipe and cost, and a canvas with the menus. A builder calls BuildBuildingShell
 * first, then hangs its own widgets and components on the pointers in the returned shell. Buttons
 * reach the Building on the root through method names given as strings, so renaming such a method
 * means changing the string here too.
 */
#include "content/base/BuildingShell.h"

#include "base/buildings/Building.h"
#include "content/WorldTemplates.h"
#include "content/catalogue/Catalogue.h"
#include "items/crafting/BuildingMaterials.h"
#include "items/crafting/Crafting.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

using namespace platform;
using namespace content::hud;
using namespace content::base_ui;

namespace content::base {

namespace {

// A body of the building's size standing on the ground, with a darker band along its top.
void BuildBody(GameObject& root, const catalogue::BuildingEntry& entry) {
    World& w = root.world();
    GameObject* visual = w.CreateGameObject("Visual", &root.transform());
    const glm::vec3 size = entry.size;
    AddShape(w, "Body", PrimitiveType::Box, &visual->transform(), glm::vec3(0.0f, size.y * 0.5f, 0.0f), size,
             entry.color);
    const Color top(glm::vec3(entry.color) * 0.7f, 1.0f);
    // The band is 0.1 thick and rests on the body: with a height of 2.0 it is centred at 2.05 and
    // spans 2.0 to 2.1.
    AddShape(w, "Top", PrimitiveType::Box, &visual->transform(), glm::vec3(0.0f, size.y + 0.05f, 0.0f),
             glm::vec3(size.x + 0.1f, 0.1f, size.z + 0.1f), top);
    // The collider takes in the band's thickness, so with a height of 2.0 it is 2.1 high, centred
    // at 1.05, and starts exactly at the ground.
    root.AddComponent<BoxCollider>(glm::vec3(size.x, size.y + 0.1f, size.z),
                                   glm::vec3(0.0f, (size.y + 0.1f) * 0.5f, 0.0f));
}

}  // namespace

// Keeps the order and any duplicates of the input, but the result can be shorter than it, so an
// index into one is not an index into the other.
std::vector<Item1*> ItemsOf(World& world, const std::vector<std::string>& templates) {
    std::vector<Item1*> items;
    for (const std::string& name : templates) {
        if (Item1* item = catalogue::ItemOf(world, name)) items.push_back(item);
    }
    return items;
}

void AddPartCost(GameObject& root, const catalogue::GameCatalogue& catalogue,
                 const std::string& templateName) {
    for (const catalogue::PartEntry& part : catalogue.parts) {
        if (part.templateName != templateName) continue;
        auto* cost = root.AddComponent<BuildingMaterials>();
        for (const Item1::Recipe& line : catalogue::RecipeOf(root.world(), part.cost)) {
            cost->recipe.push_back({line.material, line.amount});
        }
        // Stops at the first match, so a root gets one cost component at most.
        return;
    }
}

BuildingShell BuildBuildingShell(GameObject& root, const catalogue::BuildingEntry& entry,
                                 const catalogue::GameCatalogue& catalogue, bool withUpgradeMenu,
                                 const Placement& mainAt) {
    World& w = root.world();
    BuildingShell shell;
    BuildBody(root, entry);
    auto* building = root.AddComponent<Building>();
    catalogue::Describe(*building, entry.id, entry.name, entry.description);
    building->recipe = catalogue::RecipeOf(w, entry.recipe);
    building->craftingTime = entry.craftingTime;
    building->isUpgrade = entry.isUpgrade;
    building->canBeStacked = false;
    shell.building = building;
    AddPartCost(root, catalogue, entry.templateName);

    shell.canvas = HiddenCanvas(root, entry.templateName + "Canvas");
    building->inventoryCanvas = shell.canvas;
    shell.main = MenuPanel(shell.canvas->transform(), "MainMenu", entry.name, mainAt);
    building->nonUpgradeMenus.emplace_back(shell.main);
    CloseButton(shell.main->transform())->onClick.AddCall(building, "CloseInventory");
    // Without an upgrade menu, the upgrade panel, station and both buttons stay null in the shell.
    if (!withUpgradeMenu) return shell;

    // The upgrade menu's station sits on the canvas, whose parent is the building it replaces.
    shell.upgrade = MenuPanel(shell.canvas->transform(), "UpgradeMenu", "Upgrade " + entry.name);
    building->upgradeMenu = shell.upgrade;
    shell.upgrade->SetActive(false);
    Transform& menu = shell.upgrade->transform();
    shell.backButton =
        MenuButton(menu, "BackButton", "BACK",
                   {kTopRight, kTopRight, glm::vec2(-12.0f), glm::vec2(110.0f, 40.0f)}, kCloseColour);
    shell.backButton->onClick.AddCall(building, "GoBack");
    // Passing no inventory makes the station create its own with 8 slots, and the count slider is
    // left out because one building is replaced by one other.
    const StationWidgets widgets =
        BuildStationWidgets(menu, "UPGRADE TO (tap it)", "UPGRADE", nullptr, 8, false);
    shell.upgradeStation = shell.canvas->AddComponent<Crafting>();
    std::vector<std::string> upgrades;
    // An empty name means the last level: it never reaches the template lookup, the station gets
    // an empty list and the caption below explains why.
    if (!entry.upgrade.empty()) upgrades.push_back(entry.upgrade);
    WireCraftingStation(*shell.upgradeStation, widgets, ItemsOf(w, upgrades));
    if (entry.upgrade.empty()) Caption(menu, "This is the last level.", glm::vec2(20.0f, -300.0f));
    shell.upgradeButton =
        MenuButton(shell.main->transform(), "UpgradeButton", "UPGRADE",
                   {kTopRight, kTopRight, glm::vec2(-132.0f, -12.0f), glm::vec2(130.0f, 40.0f)});
    // The research centre adds calls of its own to this button and the back button, so a press
    // there reaches two components.
    shell.upgradeButton->onClick.AddCall(building, "Upgrade");
    return shell;
}

}  // namespace content::base
