#pragma once

#include <string>
#include <vector>

#include "items/crafting/RecipeTally.h"
#include "items/crafting/TimedStation.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

class Inventory1;
class InventorySlot1;
class Item1;
class StockPlan;

// The tool-upgrade station on a building's root object. A tool put into its upgrade slot shows its
// upgrade recipe; the upgrade button starts a timed upgrade, and when the timer ends the recipe's
// materials are taken from the station's own inventory and the tool gains its level, only if the stock
// still pays for it and the tool is still in the slot. Buildings are made here too: into the stock, or
// an upgraded building that replaces this one and takes over everything it held.
class ObjectUpgradeBuilding : public TimedStation {
public:
    static constexpr int kNoLimit = RecipeTally::kNoLimit;
    using MaterialAmount = ::MaterialAmount;

    platform::Ref<InventorySlot1> slot;  // the upgrade slot
    std::vector<platform::Ref<Item1>> items;
    std::vector<platform::Ref<InventorySlot1>> itemSlots;
    platform::Ref<platform::Transform> itemSlotsParent;
    std::string inventorySlotGO;  // template of display and recipe slots
    platform::Ref<platform::Transform> recipeSlotsParent;
    std::vector<platform::Ref<InventorySlot1>> recipeSlots;
    platform::Ref<Inventory1> inventory;  // the materials
    platform::Ref<Item1> selectedRecipeItem;
    bool canMakeMaterial = true;
    int maxItems = kNoLimit;

    void Awake() override;
    void Start() override;

    // Shows the upgrade recipe of the item just put into the upgrade slot.
    void ShowRecipe(Item1& item);
    // The upgrade button: upgrades the tool in the slot when it has a level to gain and the stock pays.
    void UpgradeTool();
    int GetMaxCraftsUpgrade();
    void CraftUpgrade();
    // The upgrade slot's icon follows its tool's level.
    void RefreshSlot();
    // Starts the timed upgrade of the shown item.
    void StartCrafting();
    // Counts the recipe's materials in the inventory; sets canMakeMaterial and maxItems.
    void InitRecipeMaterials(std::vector<MaterialAmount>& tallies);

protected:
    std::string StationName() const override;

private:
    InventorySlot1* MakeSlot(platform::Transform* parent);
    void FinishUpgrade(const platform::Ref<Item1>& recipeItem);
    void LevelUpTool(Item1& item, const StockPlan& payment);
    void MakeBuilding(Item1& item, const StockPlan& payment);
    void ReplaceBuilding(Item1& item, const StockPlan& payment);
};
