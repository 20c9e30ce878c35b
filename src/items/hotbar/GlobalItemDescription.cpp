/*
 * Drives the HUD panels that describe an item, offer to drop, consume or equip it, and show what a
 * building part costs. One instance per world is registered in Awake and reached through Instance.
 * SetItemUI and ShowMobileDropUI fill their panels from an item. For building, ShowRecipe stores
 * the part's name and fills the cost slots, and SelectBuildingPart later passes that stored name
 * to the circular menu, so ShowRecipe has to come first.
 */
#include "items/hotbar/GlobalItemDescription.h"

#include "items/Consumable1.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/crafting/BuildingMaterials.h"
#include "platform/building/IBuildingPartMenu.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "player/locomotion/ThirdPersonControllerV2.h"
#include "waves/shops/GunID.h"

using namespace platform;

PerWorld<Ref<GlobalItemDescription>> GlobalItemDescription::_instance;

// The first Get finds this world's entry, the second resolves the reference to the object.
GlobalItemDescription* GlobalItemDescription::Instance() { return _instance.Get().Get(); }

void GlobalItemDescription::Awake() {
    Ref<GlobalItemDescription>& instance = _instance.Get();
    // A second panel in the same world destroys its own object and returns before registering any
    // method, so the first one stays the instance.
    if (instance && instance.Get() != this) {
        world().Destroy(&gameObject());
        return;
    }
    instance = this;
    // Bound to the HUD's buttons and the building controls.
    RegisterMethod("HideUI", &GlobalItemDescription::HideUI);
    RegisterMethod("HideMobileDropUI", &GlobalItemDescription::HideMobileDropUI);
    RegisterMethod("SelectBuildingPart", &GlobalItemDescription::SelectBuildingPart);
    RegisterMethod("SetBuildingMode", &GlobalItemDescription::SetBuildingMode);
    RegisterMethod("OpenSettings", &GlobalItemDescription::OpenSettings);
}

// Texts and icon are set before the panel is activated, so it does not open with the previous
// item's data. Any unset reference is simply skipped.
void GlobalItemDescription::SetItemUI(const Item1& item) {
    if (Image* image = icon.Get()) image->sprite = item.icon;
    if (Text* label = itemName.Get()) label->text = item.itemName;
    if (Text* label = itemDescription.Get()) label->text = item.itemDescription;
    if (GameObject* panel = parent.Get()) panel->SetActive(true);
}

void GlobalItemDescription::HideUI() {
    if (GameObject* panel = parent.Get()) panel->SetActive(false);
    if (GameObject* popup = mobileDropConsumeUI.Get()) popup->SetActive(false);
}

// Finds the player by climbing from the popup to the top of its hierarchy. The controller must sit
// on that root object itself; a popup placed elsewhere yields null.
ThirdPersonControllerV2* GlobalItemDescription::PopupOwner() const {
    GameObject* popup = mobileDropConsumeUI.Get();
    if (!popup) return nullptr;
    Transform* root = popup->transform().Root();
    return root ? root->gameObject().GetComponent<ThirdPersonControllerV2>() : nullptr;
}

void GlobalItemDescription::ShowMobileDropUI(const Item1& item) {
    GameObject* popup = mobileDropConsumeUI.Get();
    if (!popup) {
        Debug::LogError("The item panel '" + gameObject().GetName() + "' has no drop and consume popup.");
        return;
    }
    // The popup is reused for all items, so both buttons are set on each call, to hidden as well
    // as shown. Consuming needs a Consumable1 on the item, equipping needs a GunID.
    if (GameObject* button = mobileConsumeButton.Get())
        button->SetActive(item.GetComponent<Consumable1>() != nullptr);
    if (GameObject* button = mobileEquipButton.Get())
        button->SetActive(item.GetComponent<GunID>() != nullptr);
    if (Text* label = itemName2.Get()) label->text = item.itemName;
    if (Text* label = itemDescription2.Get()) label->text = item.itemDescription;
    // The block set here is lifted by HideMobileDropUI, which finds the player through the same
    // lookup. Without an owner the popup still opens.
    if (ThirdPersonControllerV2* owner = PopupOwner()) {
        owner->BlockMovement();
    } else {
        Debug::LogWarning("The drop and consume popup is not under a player; movement is not blocked.");
    }
    popup->SetActive(true);
}

void GlobalItemDescription::HideMobileDropUI() {
    if (ThirdPersonControllerV2* owner = PopupOwner()) owner->UnblockMovement();
    if (GameObject* popup = mobileDropConsumeUI.Get()) popup->SetActive(false);
}

void GlobalItemDescription::ShowBuildingMenu() {
    if (GameObject* menu = buildingMenu.Get()) menu->SetActive(true);
}

void GlobalItemDescription::ShowRecipe(const std::string& _buildingName, const GameObject& buildingPart) {
    ShowBuildingMenu();
    // Stored before the early returns below, so the part can still be selected when its cost
    // cannot be shown.
    buildingName = _buildingName;
    Inventory1* costs = buildingMenuCrafting.Get();
    if (!costs) {
        Debug::LogError("The building-cost menu has no cost slots; the cost of '" + _buildingName +
                        "' is not shown.");
        return;
    }
    const auto* materials = buildingPart.GetComponent<BuildingMaterials>();
    if (!materials) {
        // The slots may still show the part viewed before, so a part without materials has to
        // empty them all.
        ClearCostSlotsFrom(0);
        return;
    }
    if (materials->recipe.size() > costs->slots.size()) {
        Debug::LogError("'" + _buildingName + "' costs " + std::to_string(materials->recipe.size()) +
                        " materials but the cost menu has " + std::to_string(costs->slots.size()) +
                        " slots; the rest is not shown.");
    }
    // i is declared outside the loop because its final value marks the first unused slot. Two
    // materials on four slots end with i at 2, and slots 2 and 3 are cleared; five materials on
    // four slots end at 4, and nothing is left to clear.
    size_t i = 0;
    for (; i < materials->recipe.size() && i < costs->slots.size(); ++i) {
        InventorySlot1* slot = costs->slots[i].Get();
        if (!slot) continue;
        const BuildingMaterials::Recipe& entry = materials->recipe[i];
        slot->displayOnly = true;  // a cost is shown, never taken from here
        Item1* material = entry.material.Get();
        if (!material) {
            Debug::LogError("Cost line " + std::to_string(i) + " of '" + _buildingName +
                            "' has no material.");
            // Removes what an earlier part left in this slot; the following lines keep their own
            // positions.
            if (slot->item) slot->Clear();
            continue;
        }
        slot->SetItem(*material, 1);
        // The full cost is written straight into the field after SetItem placed a single unit.
        // UpdateUI must follow, as assigning the field redraws nothing.
        slot->amount = entry.amount;
        slot->UpdateUI();
    }
    ClearCostSlotsFrom(i);
}

// A start index at or past the slot count does nothing, which is the case when the recipe filled
// every slot.
void GlobalItemDescription::ClearCostSlotsFrom(size_t first) {
    Inventory1* costs = buildingMenuCrafting.Get();
    if (!costs) return;
    for (size_t i = first; i < costs->slots.size(); ++i) {
        InventorySlot1* slot = costs->slots[i].Get();
        if (slot && slot->item) slot->Clear();
    }
}

void GlobalItemDescription::SelectBuildingPart() {
    // The cast gives null both for an unset reference and for a component that is not a part menu,
    // so one error covers both.
    auto* menu = dynamic_cast<building::IBuildingPartMenu*>(circularMenu.Get());
    if (menu) {
        menu->SelectBuildingPartCraft(buildingName);
    } else {
        Debug::LogError("The building-cost menu has no circular part menu; '" + buildingName +
                        "' is not selected.");
    }
    // The cost menu closes whether or not the selection went through.
    if (GameObject* menuObject = buildingMenu.Get()) menuObject->SetActive(false);
}

// Only records the mode; no panel is opened or closed here.
void GlobalItemDescription::SetBuildingMode(bool enable) { isBuilding = enable; }

// The two references are checked separately, so settings open even where no mobile controls are
// assigned.
void GlobalItemDescription::OpenSettings() {
    if (GameObject* menu = settingsMenu.Get()) menu->SetActive(true);
    if (GameObject* controls = mobileUI.Get()) controls->SetActive(false);
}
