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

// The tool-upgrade station on a building's root object. A tool put into its upgrade slot shows its
// upgrade recipe; the upgrade button raises the tool's level at once and takes the recipe's materials
// from the station's own inventory when the timer ends. Upgradable buildings are made here too.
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
    void Output(Item1& recipeItem);
    void ReplaceBuilding(const Item1& recipeItem);
};
