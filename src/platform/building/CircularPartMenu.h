#pragma once

#include <string>

#include "platform/building/IBuildingPartMenu.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace platform::building {

class BuildingPlacer;

// The circular menu of building parts. A part button calls SelectBuildingPart with its part's name;
// by itself that selects the part for placing, and a game may show something first (a cost) by
// overriding it.
class CircularPartMenu : public Component, public IBuildingPartMenu {
public:
    Ref<BuildingPlacer> placer;
    Ref<GameObject> menu;  // what opens and closes

    void Awake() override;
    void Open();
    void Close();
    bool IsOpen() const;

    virtual void SelectBuildingPart(const std::string& buildingName);
    // Makes the named part the placer's selection in placing mode, with its preview cleared, and closes.
    void SelectBuildingPartCraft(const std::string& buildingName) override;
};

}  // namespace platform::building
