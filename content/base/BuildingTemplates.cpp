/*
 * Turns the catalogue's buildings and sized parts into world templates, each a callback that fills
 * a root object when it is instantiated. The HUD and base slot templates are registered first,
 * since the building screens are made of them. Part names are then mapped to their templates in
 * the part registry.
 */
#include "content/base/BuildingTemplates.h"

#include <map>

#include "content/PlayerHud.h"
#include "content/PlayerTemplate.h"
#include "content/WorldTemplates.h"
#include "content/base/BaseUi.h"
#include "content/base/BuildingShell.h"
#include "platform/building/BuildingPartRegistry.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

using namespace platform;

namespace content::base {

namespace {

// Built once, on the first call. The keys must match the builder field of the catalogue's entries
// exactly.
const std::map<std::string, Builder>& Builders() {
    static const std::map<std::string, Builder> builders = {
        {"storage", BuildStorage}, {"workbench", BuildWorkbench},     {"upgrade", BuildUpgradeStation},
        {"furnace", BuildFurnace}, {"research", BuildResearchCentre}, {"farm", BuildFarmPlot}};
    return builders;
}

// A wall, floor or fence of the building menu: a solid block standing on its base, which players
// stand on and the camera keeps out of, with its cost.
void BuildPlainPart(GameObject& root, const catalogue::PartEntry& part,
                    const catalogue::GameCatalogue& catalogue) {
    // The size is optional in the catalogue and is read here unchecked; RegisterBuildingTemplates
    // uses this builder just for parts that have one.
    const glm::vec3 size = *part.size;
    GameObject* block = AddShape(root.world(), "Block", PrimitiveType::Box, &root.transform(),
                                 glm::vec3(0.0f, size.y * 0.5f, 0.0f), size, part.color);
    // The layer and the collider go on the block, not on the root above it.
    block->SetLayer(layers::kGround);
    block->AddComponent<BoxCollider>();
    AddPartCost(root, catalogue, part.templateName);
}

}  // namespace

void RegisterBuildingTemplates(World& world, std::shared_ptr<const catalogue::GameCatalogue> catalogue) {
    if (!catalogue) return;
    RegisterHudTemplates(world);  // the plain slot, which the game scene's screens use without a player
    base_ui::RegisterBaseSlotTemplates(world);
    TemplateRegistry& templates = world.Templates();
    for (const catalogue::BuildingEntry& entry : catalogue->buildings) {
        const auto builder = Builders().find(entry.builder);
        if (builder == Builders().end()) {
            world.GetLog().Error("The building '" + entry.templateName + "' names no known builder ('" +
                                 entry.builder + "'); it is left out.");
            // One bad entry is logged and skipped, and the other buildings are still registered.
            continue;
        }
        const Builder build = builder->second;
        // The callback outlives this function. It holds the entry by reference, which stays valid
        // because the shared pointer captured beside it keeps the whole catalogue alive.
        templates.Register(entry.templateName,
                           [catalogue, &entry, build](GameObject& root) { build(root, entry, *catalogue); });
    }
    auto& parts = world.GetService<building::BuildingPartRegistry>();
    for (const catalogue::PartEntry& part : catalogue->parts) {
        if (part.size) {
            templates.Register(part.templateName, [catalogue, &part](GameObject& root) {
                BuildPlainPart(root, part, *catalogue);
            });
        }
        // Parts without a size are registered here as well, under a template name that has to be
        // registered elsewhere, as a building's is above.
        parts.Register(part.name, part.templateName);
    }
}

}  // namespace content::base
