#pragma once

#include <map>
#include <string>

#include "items/Inventory1.h"
#include "platform/building/CircularPartMenu.h"
#include "platform/building/MobileBuildButtons.h"

// The circular part menu of the game: tapping a part first shows its material cost in the HUD's
// building-cost menu; the cost menu's build button then selects it for placing.
class BuildingCostPartMenu : public platform::building::CircularPartMenu {
public:
    void SelectBuildingPart(const std::string& buildingName) override;
};

// The game's build controls: the validate button takes the selected part's cost from the player's
// inventory once for each part it places, only when the part's place is free; without the materials
// nothing is placed. Removing a part costs nothing, and a part picked up to be moved is put down
// again without paying a second time.
class ChargedBuildButtons : public platform::building::MobileBuildButtons {
public:
    platform::Ref<Inventory1> playerInventory;

    void VirtualValidateBuildingAction() override;

private:
    bool PlacePaid(platform::building::BuildingPlacer& placer, const platform::GameObject& part);

    std::map<std::string, int> pickedUp_;  // parts picked up to be moved, by name, not yet put down
};
