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
    BuildingPlacer* target = placer.Get();
    if (!target || target->SelectedPart().empty()) return;
    switch (target->Mode()) {
        case BuildMode::Placement:
            break;
        case BuildMode::Edition:
            // Picked up, the part goes back to placing; it was paid when it was first placed.
            if (target->EditAimed()) ++pickedUp_[target->SelectedPart()];
            return;
        case BuildMode::Destruction:
            target->RemoveAimed();
            return;
        case BuildMode::None:  // after Cancel
            return;
    }
    const std::string partName = target->SelectedPart();
    const GameObject* part = world().GetService<BuildingPartRegistry>().GetByName(partName);
    if (!part) return;
    int& moving = pickedUp_[partName];
    if (moving > 0) {
        if (target->PlaceCurrentPreview()) --moving;
        return;
    }
    if (!part->GetComponent<BuildingMaterials>()) {
        Debug::Log("WE CAN BUILD, NO MATERIALS NEEDED!");
        target->PlaceCurrentPreview();
        return;
    }
    PlacePaid(*target, *part);
}

// The cost is taken only once the part's place is found free, just before the part is made, so each
// part placed is paid once and nothing is paid for a part that does not stand.
bool ChargedBuildButtons::PlacePaid(BuildingPlacer& target, const GameObject& part) {
    const auto* cost = part.GetComponent<BuildingMaterials>();
    Inventory1* inventory = playerInventory.Get();
    if (!inventory) {
        Debug::LogError("The build controls have no player inventory to take '" + target.SelectedPart() +
                        "' from.");
        return false;
    }
    bool asked = false;
    const GameObject* placed = target.PlaceCurrentPreview([&] {
        asked = true;
        if (!cost->UseMaterials(*inventory)) {
            Debug::Log("We don't have materials");
            return false;
        }
        Debug::Log("WE HAVE MATERIALS TO BUILD!");
        return true;
    });
    if (!placed && !asked) Debug::Log("The part cannot be placed here; nothing is taken.");
    return placed != nullptr;
}
