#pragma once

#include <string>
#include <vector>

#include "items/Item1.h"
#include "platform/core/Object.h"

class Inventory1;
class InventorySlot1;

namespace platform {
class GameObject;
class Image;
class Transform;
class World;
}  // namespace platform

// The recipe counting that the crafting station and the upgrade station share.

// One recipe line counted in a station's inventory.
struct MaterialAmount {
    platform::Ref<Item1> myitem;
    int Amount = 0;
};

struct RecipeTally {
    static constexpr int kNoLimit = 99999;

    std::vector<MaterialAmount> materials;  // one per shown recipe line
    bool canMake = true;
    int maxItems = 0;  // how many times the stock pays for the recipe; an upgraded building is made once
};

// Counts, for each shown recipe line, what `stock` holds of its material (by item id), and how many
// times that pays for `recipe` (the amounts of the lines of `recipeItem`). A line short of materials
// logs "not enough materials on the inventory".
RecipeTally CountRecipe(const std::vector<platform::Ref<InventorySlot1>>& lines, const Inventory1* stock,
                        const Item1* recipeItem, const std::vector<Item1::Recipe>* recipe);

// Sets each tally's Amount to what `stock` holds of its material (by item id).
void CountInStock(const Inventory1& stock, std::vector<MaterialAmount>& tallies);

// A display slot from `slotTemplate` under `parent`; logs (naming `station`) when it can't be made.
InventorySlot1* MakeStationSlot(platform::World& world, const std::string& slotTemplate,
                                platform::Transform* parent, const std::string& station);

// Replaces `lines` with one display slot per recipe line (the material and its amount; tapping a line
// does nothing).
void ShowRecipeLines(platform::World& world, std::vector<platform::Ref<InventorySlot1>>& lines,
                     const std::vector<Item1::Recipe>& recipe, const std::string& slotTemplate,
                     platform::Transform* parent, const std::string& station, const std::string& itemId);
