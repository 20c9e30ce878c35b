#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/PointerEvents.h"

class GlobalItemDescription;
class Inventory1;

namespace platform {
class Button;
class Transform;
namespace building {
class BuildingPlacer;
}
}  // namespace platform

namespace content {

// The menus of the player's own screen beside the HUD: the personal crafting menu (P), the building
// menu (B) with the circular part menu, the building-cost menu and the build controls, and the
// room-invite button.
struct PlayerMenus {
    platform::GameObject* personalCrafting = nullptr;  // hidden until P
    platform::Button* closeCrafting = nullptr;
    platform::GameObject* buildingMenu = nullptr;  // shown and hidden by B
    platform::building::BuildingPlacer* placer = nullptr;
};

// Builds them on the personal screen. The personal station crafts from the hotbar and puts what it
// makes there; the building menu charges part costs from the hotbar too.
PlayerMenus BuildPlayerMenus(platform::Transform& canvas, Inventory1& hotbar,
                             GlobalItemDescription& itemPanel);

// While the building menu is shown: building mode on (no aim highlight), the part ring open, and the
// placer's preview tinted by whether its place is free.
class BuildingMenuState : public platform::Component {
public:
    platform::Ref<GlobalItemDescription> itemPanel;
    platform::Ref<platform::building::BuildingPlacer> placer;
    platform::Ref<platform::Component> partMenu;  // the circular part menu

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    platform::Ref<platform::GameObject> tinted_;
    bool tintedFree_ = false;
};

// On a hotbar slot: a tap shows the item's description card and the drop and consume popup.
class HotbarSlotCard : public platform::Component, public platform::IPointerClickHandler {
public:
    void OnPointerClick(platform::PointerEvent& eventData) override;
};

}  // namespace content
