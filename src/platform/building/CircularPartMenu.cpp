/*
 * Passes a part chosen in the menu to the BuildingPlacer. A button's call goes through
 * SelectBuildingPart to SelectBuildingPartCraft, which checks the name and the placer before it
 * changes anything, then switches the placer to placement and hides the menu object.
 */
#include "platform/building/CircularPartMenu.h"

#include "platform/building/BuildingPartRegistry.h"
#include "platform/building/BuildingPlacer.h"
#include "platform/core/World.h"

namespace platform::building {

// SelectBuildingPart is virtual, so the bound pointer reaches a subclass's override when the
// button calls it.
void CircularPartMenu::Awake() {
    // Bound to the part buttons and the menu's own buttons.
    RegisterMethod("SelectBuildingPart", &CircularPartMenu::SelectBuildingPart);
    RegisterMethod("Open", &CircularPartMenu::Open);
    RegisterMethod("Close", &CircularPartMenu::Close);
}

void CircularPartMenu::Open() {
    if (GameObject* m = menu.Get()) m->SetActive(true);
}

void CircularPartMenu::Close() {
    if (GameObject* m = menu.Get()) m->SetActive(false);
}

bool CircularPartMenu::IsOpen() const {
    const GameObject* m = menu.Get();
    // Looks at the menu object's own flag, so an inactive parent does not count as closed.
    return m && m->activeSelf();
}

void CircularPartMenu::SelectBuildingPart(const std::string& buildingName) {
    SelectBuildingPartCraft(buildingName);
}

void CircularPartMenu::SelectBuildingPartCraft(const std::string& buildingName) {
    if (!world().GetService<BuildingPartRegistry>().GetByName(buildingName)) {
        world().GetLog().Error("No building part named '" + buildingName + "'.");
        return;
    }
    BuildingPlacer* target = placer.Get();
    if (!target) {
        world().GetLog().Error("The part menu '" + gameObject().GetName() + "' has no placer.");
        return;
    }
    target->SelectPart(buildingName);
    target->ChangeMode(BuildMode::Placement, true);
    Close();
}

}  // namespace platform::building
