/*
 * Puts the material cost between picking a building part and placing it. Both methods look the
 * part up by name in the registry: the menu hands it to the item panel, and the validate button
 * charges the player's inventory and then runs BuildModeAction. An unknown part name ends either
 * method without effect.
 */
#include "base/buildings/BuildingHooks.h"

#include "items/crafting/BuildingMaterials.h"
#include "items/hotbar/GlobalItemDescription.h"
#include "platform/building/BuildingPartRegistry.h"
#include "platform/building/BuildingPlacer.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

using namespace platform;
using namespace platform::building;

void BuildingCostPartMenu::SelectBuildingPart(const std::string& buildingName) {
    const GameObject* part = world().GetService<BuildingPartRegistry>().GetByName(buildingName);
    if (!part) return;
    if (GlobalItemDescription* panel = GlobalItemDescription::Instance()) {
        panel->ShowRecipe(buildingName, *part);
    } else {
        Debug::LogError("No item panel to show the cost of '" + buildingName + "'.");
    }
}

void ChargedBuildButtons::VirtualValidateBuildingAction() {
    const BuildingPlacer* target = placer.Get();
    if (!target || target->SelectedPart().empty()) return;
    const GameObject* part = world().GetService<BuildingPartRegistry>().GetByName(target->SelectedPart());
    if (!part) return;
    // A part without BuildingMaterials is free, so it is handled before an inventory is needed.
    const auto* cost = part->GetComponent<BuildingMaterials>();
    if (!cost) {
        Debug::Log("WE CAN BUILD, NO MATERIALS NEEDED!");
        BuildModeAction();
        return;
    }
    // Nobody pays for a part that then cannot stand where it is aimed.
    if (target->Mode() == BuildMode::Placement && !target->CanPlace()) {
        Debug::Log("The part cannot be placed here; nothing is taken.");
        return;
    }
    Inventory1* inventory = playerInventory.Get();
    if (!inventory) {
        Debug::LogError("The build controls have no player inventory to take '" + target->SelectedPart() +
                        "' from.");
        return;
    }
    // UseMaterials answers whether the cost was paid; BuildModeAction must wait for that answer,
    // or parts would be placed unpaid.
    if (cost->UseMaterials(*inventory)) {
        Debug::Log("WE HAVE MATERIALS TO BUILD!");
        BuildModeAction();
    } else {
        Debug::Log("We don't have materials");
    }
}
