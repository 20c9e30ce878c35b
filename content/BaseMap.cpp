/*
 * Registers the base's templates and builds its objects into a World, with the item catalogue as
 * the common source. Each function asks for the catalogue itself and copes with a null one, so the
 * layout, snapshot and toasts are still built without it. The layout's objects are gathered into a
 * BaseObjects list, and its enemy spawn points go back to the caller.
 */
#include "content/BaseMap.h"

#include "content/MapLayout.h"
#include "content/NoticeToasts.h"
#include "content/SnapshotKeys.h"
#include "content/base/BuildingTemplates.h"
#include "content/base/RobotTemplate.h"
#include "content/base/TechTreeScreen.h"
#include "content/catalogue/Catalogue.h"
#include "content/npc/NpcTemplates.h"
#include "items/mining/GlobalResourcesMined.h"
#include "platform/core/World.h"
#include "ui/settings/DynamicResolution.h"

using namespace platform;

namespace content {

void RegisterBaseTemplates(World& world) {
    std::shared_ptr<const catalogue::GameCatalogue> catalogue = catalogue::RegisterCatalogueTemplates(world);
    if (!catalogue) return;  // the resources logged why; the arena still plays
    base::RegisterBuildingTemplates(world, catalogue);
    // The template holds a share of the catalogue, which therefore lives as long as a robot can
    // still be built from it.
    world.Templates().Register(base::kRobotTemplate,
                               [catalogue](GameObject& root) { base::BuildRobot(root, *catalogue); });
    npc::RegisterNpcTemplates(world);
}

std::vector<std::string> CatalogueItemTemplates(World& world) {
    const std::shared_ptr<const catalogue::GameCatalogue> catalogue = catalogue::Load(world);
    // A missing catalogue gives an empty list, not an error.
    return catalogue ? catalogue->InventoryTemplates() : std::vector<std::string>{};
}

std::vector<glm::vec3> BuildBaseMap(World& world) {
    world.CreateGameObject("GlobalResourcesMined")->AddComponent<GlobalResourcesMined>();
    // Without a catalogue only the tech tree screen is left out.
    if (const std::shared_ptr<const catalogue::GameCatalogue> catalogue = catalogue::Load(world)) {
        base::BuildTechTreeScreen(world, *catalogue);
    }
    BuiltLayout layout = BuildLayout(world, kGameSceneLayout);
    // Kept at the scene's root, where the game looks for their roots; the list tells them apart.
    auto* list = world.CreateGameObject("BaseObjects")->AddComponent<BaseObjects>();
    for (GameObject* placed : layout.objects) list->objects.emplace_back(placed);
    BuildWorldSnapshot(world);
    BuildNoticeToasts(world);
    world.CreateGameObject("RenderScale")->AddComponent<DynamicResolution>();
    return layout.enemySpawns;
}

}  // namespace content
