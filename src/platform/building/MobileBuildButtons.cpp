/*
 * Turns named button calls into mode changes and actions on the BuildingPlacer. The mode buttons
 * set the placer's mode, and the validate button later reads it back to choose the action, so no
 * mode is stored here. Without a placer, the buttons do nothing.
 */
#include "platform/building/MobileBuildButtons.h"

#include "platform/building/BuildingPlacer.h"

namespace platform::building {

void MobileBuildButtons::Awake() {
    RegisterMethod("VirtualValidateBuildingAction", &MobileBuildButtons::VirtualValidateBuildingAction);
    RegisterMethod("PlacementMode", &MobileBuildButtons::PlacementMode);
    RegisterMethod("DestructionMode", &MobileBuildButtons::DestructionMode);
    RegisterMethod("EditionMode", &MobileBuildButtons::EditionMode);
    RegisterMethod("CancelMode", &MobileBuildButtons::CancelMode);
}

void MobileBuildButtons::BuildModeAction() {
    BuildingPlacer* target = placer.Get();
    if (!target) return;
    switch (target->Mode()) {
        case BuildMode::Placement:
            target->PlaceCurrentPreview();
            break;
        case BuildMode::Destruction:
            target->RemoveAimed();
            break;
        case BuildMode::Edition:
            // A successful edit also moves the placer to Placement, so the next press tries to
            // place the part it picked up.
            target->EditAimed();
            break;
        case BuildMode::None:
            break;
    }
}

// An override can still run the plain action by calling BuildModeAction.
void MobileBuildButtons::VirtualValidateBuildingAction() { BuildModeAction(); }

void MobileBuildButtons::PlacementMode() {
    // false keeps a preview that is already showing when placement is chosen again.
    if (BuildingPlacer* target = placer.Get()) target->ChangeMode(BuildMode::Placement, false);
}
void MobileBuildButtons::DestructionMode() {
    if (BuildingPlacer* target = placer.Get()) target->ChangeMode(BuildMode::Destruction, true);
}
void MobileBuildButtons::EditionMode() {
    if (BuildingPlacer* target = placer.Get()) target->ChangeMode(BuildMode::Edition, true);
}
void MobileBuildButtons::CancelMode() {
    if (BuildingPlacer* target = placer.Get()) target->ChangeMode(BuildMode::None, true);
}

}  // namespace platform::building
