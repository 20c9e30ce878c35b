#pragma once

#include "platform/core/Component.h"

namespace platform::building {

class BuildingPlacer;

// The on-screen build controls: the mode buttons and the validate button, which runs the placer's
// action for its mode. A game may check something first (a cost) by overriding the validate step.
class MobileBuildButtons : public Component {
public:
    Ref<BuildingPlacer> placer;

    void Awake() override;
    // Places, removes or picks up according to the placer's mode.
    void BuildModeAction();
    virtual void VirtualValidateBuildingAction();
    void PlacementMode();
    void DestructionMode();
    void EditionMode();
    void CancelMode();
};

}  // namespace platform::building
