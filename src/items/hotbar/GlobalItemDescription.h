#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/PerWorld.h"
#include "platform/render/Material.h"
#include "platform/ui/Graphic.h"
#include "player/interaction/ItemDescriptionPanel.h"

class Inventory1;
class Item1;

// The HUD's item panel, one per scene: the item description panel, the on-screen drop and consume
// popup, the building-cost menu in front of the circular part menu, the ghost's tint materials and
// the building-mode flag that turns the player's aim highlight off.
class GlobalItemDescription : public platform::Component, public IItemDescriptionPanel {
public:
    platform::Ref<platform::GameObject> parent;  // the description panel
    platform::Ref<platform::Image> icon;
    platform::Ref<platform::Text> itemName;
    platform::Ref<platform::Text> itemDescription;
    // The drop and consume popup; the root of its hierarchy is the local player's object.
    platform::Ref<platform::GameObject> mobileDropConsumeUI;
    platform::Ref<platform::Text> itemName2;
    platform::Ref<platform::Text> itemDescription2;
    platform::Ref<platform::GameObject> mobileConsumeButton;
    platform::Ref<platform::GameObject> mobileEquipButton;
    platform::Ref<platform::GameObject> buildingMenu;
    platform::Ref<Inventory1> buildingMenuCrafting;  // the cost slots, as many as the longest part cost
    // The building-placement package's circular part menu (a platform::building::IBuildingPartMenu).
    platform::Ref<platform::Component> circularMenu;
    std::string buildingName;  // the part whose cost is shown
    bool isBuilding = false;   // building mode: the aim highlight is off
    std::shared_ptr<platform::Material> canBuildMaterial;
    std::shared_ptr<platform::Material> cantBuildMaterial;
    platform::Ref<platform::GameObject> settingsMenu;
    platform::Ref<platform::GameObject> mobileUI;

    // The scene's panel, or nullptr when it has none.
    static GlobalItemDescription* Instance();

    void Awake() override;

    void SetItemUI(const Item1& item);
    void HideUI() override;
    bool IsBuilding() const override { return isBuilding; }
    // Shows the popup for `item` and blocks the local player's movement while it is open.
    void ShowMobileDropUI(const Item1& item);
    void HideMobileDropUI();
    void ShowBuildingMenu();
    // Shows the material cost of a building part; nothing is taken here.
    void ShowRecipe(const std::string& _buildingName, const platform::GameObject& buildingPart);
    // The cost menu's build button: the shown part is selected for placing.
    void SelectBuildingPart();
    void SetBuildingMode(bool enable);
    void OpenSettings();

private:
    class ThirdPersonControllerV2* PopupOwner() const;
    void ClearCostSlotsFrom(size_t first);

    static platform::PerWorld<platform::Ref<GlobalItemDescription>> _instance;
};
