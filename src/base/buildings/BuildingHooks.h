#pragma once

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
// inventory before the part is placed; without the materials nothing is placed.
class ChargedBuildButtons : public platform::building::MobileBuildButtons {
public:
    platform::Ref<Inventory1> playerInventory;

    void VirtualValidateBuildingAction() override;
};
