/*
 * Counts what a station's stock holds for a recipe and builds the slots that display it.
 * ShowRecipeLines fills the lines, and CountRecipe later reads the materials back from those same
 * lines and takes the needed amounts from the recipe. The two are paired by position, so the lines
 * have to stay in recipe order.
 */
#include "items/crafting/RecipeTally.h"

#include <algorithm>

#include "base/buildings/Building.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/ui/Graphic.h"

using namespace platform;

RecipeTally CountRecipe(const std::vector<Ref<InventorySlot1>>& lines, const Inventory1* stock,
                        const Item1* recipeItem, const std::vector<Item1::Recipe>* recipe) {
    RecipeTally tally;
    int most = RecipeTally::kNoLimit;
    for (const auto& ref : lines) {
        const InventorySlot1* line = ref.Get();
        // A line that is gone still gets an entry, which counts 0, so that later entries keep
        // their index.
        tally.materials.push_back({line ? line->item : Ref<Item1>(), 0});
    }
    if (stock) CountInStock(*stock, tally.materials);
    for (size_t i = 0; i < tally.materials.size(); ++i) {
        if (!recipeItem || !recipe || i >= recipe->size()) break;
        const int need = (*recipe)[i].amount;
        const int counted = tally.materials[i].Amount;
        if (counted < need) {
            tally.canMake = false;
            Debug::Log("not enough materials on the inventory");
            continue;
        }
        // The scarcest material decides: 10 held at 3 each pays 3 times, 12 held at 5 each pays
        // twice, so the result is 2. A need of 0 gives 0 and avoids dividing by zero.
        most = std::min(most, need == 0 ? 0 : counted / need);
        const auto* building = recipeItem->GetComponent<Building>();
        if (building && building->isUpgrade) most = 1;
    }
    // An untouched kNoLimit means that no line was counted, for instance with no item selected,
    // and gives 0 instead of a huge batch.
    tally.maxItems = (most == RecipeTally::kNoLimit || !tally.canMake) ? 0 : most;
    return tally;
}

void CountInStock(const Inventory1& stock, std::vector<MaterialAmount>& tallies) {
    for (MaterialAmount& tally : tallies) tally.Amount = 0;
    for (const auto& ref : stock.slots) {
        const InventorySlot1* held = ref.Get();
        if (!held || !held->item) continue;
        for (MaterialAmount& tally : tallies) {
            // Two lines of one material each get the full amount here; StockPlan::Pay is what adds
            // their needs together.
            if (tally.myitem && tally.myitem->id == held->item->id) tally.Amount += held->amount;
        }
    }
}

InventorySlot1* MakeStationSlot(World& world, const std::string& slotTemplate, Transform* parent,
                                const std::string& station) {
    GameObject* copy = world.Instantiate(slotTemplate, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), parent);
    auto* made = copy ? copy->GetComponent<InventorySlot1>() : nullptr;
    if (!made) Debug::LogError(station + " could not make a slot from '" + slotTemplate + "'.");
    return made;
}

void ShowRecipeLines(World& world, std::vector<Ref<InventorySlot1>>& lines,
                     const std::vector<Item1::Recipe>& recipe, const std::string& slotTemplate,
                     Transform* parent, const std::string& station, const std::string& itemId) {
    for (const auto& old : lines) {
        if (InventorySlot1* line = old.Get()) world.Destroy(&line->gameObject());
    }
    lines.clear();
    for (const Item1::Recipe& entry : recipe) {
        InventorySlot1* line = MakeStationSlot(world, slotTemplate, parent, station);
        if (!line) continue;
        // Added before the material is checked, so a line without one still holds its position.
        lines.emplace_back(line);
        if (Item1* material = entry.material.Get()) {
            line->SetItemCrafting(*material, entry.amount);
        } else {
            Debug::LogError("A recipe line of '" + itemId + "' has no material.");
        }
        line->isCrafting = false;  // tapping a recipe line does nothing
    }
}
