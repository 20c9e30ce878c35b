#pragma once

#include <string>
#include <vector>

#include "content/base/BaseUi.h"
#include "content/catalogue/CatalogueData.h"

class Building;
class Crafting;

namespace platform {
class Button;
}

namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace content::base {

// What every building of the base is made of.
struct BuildingShell {
    Building* building = nullptr;
    platform::GameObject* canvas = nullptr;     // the building's screen, shown while it is used
    platform::GameObject* main = nullptr;       // its main menu
    platform::GameObject* upgrade = nullptr;    // its upgrade menu, when it has one
    Crafting* upgradeStation = nullptr;         // the station of the upgrade menu
    platform::Button* upgradeButton = nullptr;  // on the main menu: to the upgrade menu
    platform::Button* backButton = nullptr;     // on the upgrade menu: back to the main menu
};

// The building's record (an item of the catalogue with its recipe), its look and its solid collider
// on the root, and its canvas with the main menu (title and close button). With an upgrade menu, the
// canvas carries a crafting station listing the building's upgrade: it makes the upgraded building in
// this one's place. A building that is also a part of the building menu carries that part's cost.
BuildingShell BuildBuildingShell(platform::GameObject& root, const catalogue::BuildingEntry& entry,
                                 const catalogue::GameCatalogue& catalogue, bool withUpgradeMenu,
                                 const hud::Placement& mainAt = base_ui::kMenuPlacement);

// The items of these templates' prototypes; templates that are not registered are left out (logged).
std::vector<Item1*> ItemsOf(platform::World& world, const std::vector<std::string>& templates);

// The material cost of a building part, from the catalogue's part of that template (none: no cost).
void AddPartCost(platform::GameObject& root, const catalogue::GameCatalogue& catalogue,
                 const std::string& templateName);

}  // namespace content::base
