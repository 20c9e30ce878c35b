#pragma once

#include <string>

namespace platform::building {

// What the HUD's building-cost menu needs of the circular part menu: once the player has seen a
// part's cost and pressed build, the part named so becomes the placer's selected part for placing.
class IBuildingPartMenu {
public:
    virtual ~IBuildingPartMenu() = default;
    virtual void SelectBuildingPartCraft(const std::string& buildingName) = 0;
};

}  // namespace platform::building
