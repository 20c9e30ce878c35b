#pragma once

#include <memory>

#include "content/catalogue/CatalogueData.h"

namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace content::base {

// Registers the templates of the catalogue's buildings, each made by the builder its entry names, and
// of the building menu's plain parts (walls, floors, fences).
void RegisterBuildingTemplates(platform::World& world,
                               std::shared_ptr<const catalogue::GameCatalogue> catalogue);

// The builders, one per kind of building.
using Builder = void (*)(platform::GameObject& root, const catalogue::BuildingEntry& entry,
                         const catalogue::GameCatalogue& catalogue);
void BuildStorage(platform::GameObject& root, const catalogue::BuildingEntry& entry,
                  const catalogue::GameCatalogue& catalogue);
void BuildWorkbench(platform::GameObject& root, const catalogue::BuildingEntry& entry,
                    const catalogue::GameCatalogue& catalogue);
void BuildUpgradeStation(platform::GameObject& root, const catalogue::BuildingEntry& entry,
                         const catalogue::GameCatalogue& catalogue);
void BuildFurnace(platform::GameObject& root, const catalogue::BuildingEntry& entry,
                  const catalogue::GameCatalogue& catalogue);
void BuildResearchCentre(platform::GameObject& root, const catalogue::BuildingEntry& entry,
                         const catalogue::GameCatalogue& catalogue);
void BuildFarmPlot(platform::GameObject& root, const catalogue::BuildingEntry& entry,
                   const catalogue::GameCatalogue& catalogue);

}  // namespace content::base
