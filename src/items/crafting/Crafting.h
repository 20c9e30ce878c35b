#pragma once

#include <string>
#include <vector>

#include "items/crafting/RecipeTally.h"
#include "items/crafting/TimedStation.h"
#include "platform/core/Events.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "player/interaction/InteractionKinds.h"

class Inventory1;
class InventorySlot1;
class Item1;
class StockPlan;

// A crafting station: a list of craftable items, the recipe of the tapped one, a batch count on a
// slider and a timed craft. When the time is up the batch is paid from what the station's inventory
// holds then, sized down to what it pays for and what the inventory can hold of the output, and the
// crafted items (new records from the item catalogue) go into it. An upgraded building replaces the
// building that holds the station.
class Crafting : public TimedStation, public InteractionKindOf<InteractionKind::CraftingStation> {
public:
    // currentBuilding is replaced by upgradeBuilding; listeners move their contents over.
    using OnBuildingUpgrade = platform::StaticEvent<platform::GameObject*, platform::GameObject*>;
    inline static const OnBuildingUpgrade buildingUpgradeEvent;

    using MaterialAmount = ::MaterialAmount;
    static constexpr int kNoLimit = RecipeTally::kNoLimit;

    std::vector<platform::Ref<Item1>> items;  // the craftable item templates, in display order
    std::vector<platform::Ref<InventorySlot1>> itemSlots;
    platform::Ref<platform::Transform> itemSlotsParent;
    std::string inventorySlotGO;  // slot template for display and recipe slots
    platform::Ref<platform::Transform> recipeSlotsParent;
    std::vector<platform::Ref<InventorySlot1>> recipeSlots;
    platform::Ref<Inventory1> inventory;  // materials in, crafted items out
    platform::Ref<platform::Slider> slider;
    platform::Ref<platform::Text> currentCraftAmount;
    platform::Ref<Item1> selectedRecipeItem;
    bool isCrafting = false;
    int itemsToCreate = 1;
    bool canMakeMaterial = true;
    int maxItems = kNoLimit;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void ShowRecipe(Item1& item);
    void UpdateSlider();
    void UpdateTextOnSlider();
    int GetMaxCrafts();
    // Counts the recipe's materials in the inventory; sets canMakeMaterial and maxItems.
    void InitRecipeMaterials(std::vector<MaterialAmount>& recipeMaterials);
    // The craft button: starts a batch of the slider's count of the shown item.
    void Craft();
    // Starts the timed batch of `count` units of the shown item.
    void StartCrafting(int count);

protected:
    std::string StationName() const override;

private:
    InventorySlot1* MakeSlot(platform::Transform* parent);
    int RequestedCount() const;
    void FinishBatch(const platform::Ref<Item1>& recipeItem, int requested);
    void Output(const platform::GameObject& entry, int count);
    void UpgradeBuilding(Item1& recipeItem, const platform::GameObject& entry, const StockPlan& payment);
};
