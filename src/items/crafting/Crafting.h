#pragma once

#include <string>
#include <vector>

#include "platform/async/Routine.h"
#include "items/crafting/RecipeTally.h"
#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "player/interaction/InteractionKinds.h"

class Inventory1;
class InventorySlot1;
class Item1;

// A crafting station: a list of craftable items, the recipe of the tapped one, a batch count on a
// slider and a timed craft that takes the batch's materials from the station's inventory and puts
// the crafted items into it. An upgraded building replaces the building that holds the station.
class Crafting : public platform::Component, public InteractionKindOf<InteractionKind::CraftingStation> {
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
    platform::Ref<platform::GameObject> loadingBarParent;
    platform::Ref<platform::Image> loadingBar;
    platform::Ref<platform::GameObject> blockInput;
    bool isCrafting = false;
    int itemsToCreate = 1;
    float recipeTime = 0.0f;
    float recipeTimer = 0.0f;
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
    void Craft();
    platform::Routine StartCrafting(std::vector<MaterialAmount> recipeMaterials);

private:
    InventorySlot1* MakeSlot(platform::Transform* parent);
    void Consume(std::vector<MaterialAmount>& tallies, const Item1& recipeItem, int count);
    void Output(Item1& recipeItem, int count);
    void UpgradeBuilding(Item1& recipeItem);
    void AddOutput(Item1& item);
};
