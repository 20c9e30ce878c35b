/*
 * Runs an upgrade station: it counts a recipe against the station's stock, waits out a timer, then
 * pays and delivers the result. ShowRecipe picks the item, UpgradeTool and CraftUpgrade check that
 * it can be made, and StartCrafting starts the timed batch that ends in FinishUpgrade. From there
 * a tool gains a level, a building is added to the stock, or this station is replaced by its
 * upgraded form. Nothing is taken from the stock before that last stage, so each outcome checks
 * its conditions again before it commits the payment.
 */
#include "base/buildings/ObjectUpgradeBuilding.h"

#include <algorithm>

#include "base/buildings/Building.h"
#include "items/GameItems.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/PlayerNotice.h"
#include "items/StockMove.h"
#include "items/ToolStats.h"
#include "items/crafting/StockPlan.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

using namespace platform;

namespace {
// Null for an item that is not a building, which FinishUpgrade takes to mean a tool.
const Building* BuildingOf(const Item1& item) { return item.GetComponent<Building>(); }
}  // namespace

void ObjectUpgradeBuilding::Awake() {
    // Bound to the station's upgrade button.
    RegisterMethod("UpgradeTool", &ObjectUpgradeBuilding::UpgradeTool);
    if (Inventory1* stock = inventory.Get()) stock->Init(-1);
    if (Image* bar = loadingBar.Get()) bar->SetFillAmount(0.0f);
}

void ObjectUpgradeBuilding::Start() {
    if (InventorySlot1* upgradeSlot = slot.Get()) {
        // Set only when Start runs, so a station made a moment ago does not have the flag yet;
        // ReplaceBuilding allows for that.
        upgradeSlot->isUpgradeSlot = true;
    } else {
        Debug::LogError("Upgrade station '" + gameObject().GetName() + "' has no upgrade slot.");
    }
    itemSlots.clear();
    for (const auto& entry : items) {
        Item1* item = entry.Get();
        if (!item) {
            Debug::LogError("An upgradable entry of '" + gameObject().GetName() + "' is empty; skipped.");
            continue;
        }
        InventorySlot1* shown = MakeSlot(itemSlotsParent.Get());
        if (!shown) continue;
        itemSlots.emplace_back(shown);
        // Shows the entry with an amount of 1, as one item the station can upgrade.
        shown->SetItemCrafting(*item, 1);
    }
}

std::string ObjectUpgradeBuilding::StationName() const {
    return "Upgrade station '" + gameObject().GetName() + "'";
}

InventorySlot1* ObjectUpgradeBuilding::MakeSlot(Transform* parent) {
    return MakeStationSlot(world(), inventorySlotGO, parent, StationName());
}

// Besides drawing the lines, this sets the item that later counts and StartCrafting work on, so it
// must run before an upgrade can start.
void ObjectUpgradeBuilding::ShowRecipe(Item1& item) {
    selectedRecipeItem = &item;
    ShowRecipeLines(world(), recipeSlots, item.upgradeRecipe, inventorySlotGO, recipeSlotsParent.Get(),
                    "Upgrade station '" + gameObject().GetName() + "'", item.id);
}

// Counts the shown recipe lines against the stock. The materials go to the caller, while
// canMakeMaterial and maxItems are overwritten as a side effect. With no item selected, the count
// gets null for both item and recipe.
void ObjectUpgradeBuilding::InitRecipeMaterials(std::vector<MaterialAmount>& tallies) {
    const Item1* recipeItem = selectedRecipeItem.Get();
    RecipeTally tally = CountRecipe(recipeSlots, inventory.Get(), recipeItem,
                                    recipeItem ? &recipeItem->upgradeRecipe : nullptr);
    tallies = std::move(tally.materials);
    canMakeMaterial = tally.canMake;
    maxItems = tally.maxItems;
}

// Counts afresh on each call instead of returning the stored maxItems, and so refreshes
// canMakeMaterial as well.
int ObjectUpgradeBuilding::GetMaxCraftsUpgrade() {
    std::vector<MaterialAmount> tallies;
    InitRecipeMaterials(tallies);
    return maxItems;
}

// The button's entry for tools: it goes on only if the slot holds an item with level stats that is
// below its top level and whose materials are there.
void ObjectUpgradeBuilding::UpgradeTool() {
    if (RefuseWhileBusy()) return;
    const InventorySlot1* upgradeSlot = slot.Get();
    Item1* item = upgradeSlot ? upgradeSlot->item.Get() : nullptr;
    if (!item) return;
    auto* tool = item->GetComponent<ToolStats>();
    if (!tool || tool->levelStats.empty()) return;
    // The order matters: GetMaxCraftsUpgrade refreshes canMakeMaterial, which would be left over
    // from an earlier count if it were read first.
    if (GetMaxCraftsUpgrade() <= 0 || !canMakeMaterial) return;
    if (tool->IsMaxLevel()) return;
    CraftUpgrade();
}

// Repeats the busy test and the count, so it does not rely on UpgradeTool having run first. It
// does not ask for a tool, so a selected building can be upgraded through here too.
void ObjectUpgradeBuilding::CraftUpgrade() {
    if (RefuseWhileBusy()) return;
    std::vector<MaterialAmount> tallies;
    InitRecipeMaterials(tallies);
    if (!selectedRecipeItem) return;
    if (canMakeMaterial) StartCrafting();
}

void ObjectUpgradeBuilding::StartCrafting() {
    Item1* recipeItem = selectedRecipeItem.Get();
    if (!recipeItem) return;
    // The upgrade is the one counted now, whatever is put into the slot while it runs.
    const Ref<Item1> upgraded = recipeItem;
    // The callback holds its own Ref, so if the item is destroyed while the timer runs,
    // FinishUpgrade finds it empty instead of using a dangling pointer.
    StartBatch(recipeItem->craftingTime, [this, upgraded] { FinishUpgrade(upgraded); });
}

// With an icon image only the sprite is replaced; without one the slot redraws itself in full.
void ObjectUpgradeBuilding::RefreshSlot() {
    InventorySlot1* upgradeSlot = slot.Get();
    if (!upgradeSlot || !upgradeSlot->item) return;
    if (Image* shown = upgradeSlot->icon.Get()) {
        shown->sprite = upgradeSlot->item->icon;
    } else {
        upgradeSlot->UpdateUI();
    }
}

// Everything an upgrade makes is paid when the timer ends, from what the stock holds then; what the
// stock no longer pays for is not made, so no level and no building is ever free.
void ObjectUpgradeBuilding::FinishUpgrade(const Ref<Item1>& recipeItem) {
    Item1* item = recipeItem.Get();
    Inventory1* stock = inventory.Get();
    if (!item || !stock) {
        Debug::LogError("The item being upgraded at " + StationName() + " went away; nothing taken.");
        return;
    }
    // The plan works out the payment without touching the slots; they change only at Commit, so
    // returning before that takes nothing.
    StockPlan payment(stock->slots);
    if (!payment.Pay(item->upgradeRecipe, 1)) {
        TellPlayer(world(),
                   "The materials for '" + item->itemName + "' are no longer there; nothing was upgraded.");
        return;
    }
    // Three outcomes: no Building component means a tool, isUpgrade means the result takes this
    // station's place, and any other building goes into the stock as an item.
    const Building* building = BuildingOf(*item);
    if (!building) {
        LevelUpTool(*item, payment);
    } else if (building->isUpgrade) {
        ReplaceBuilding(*item, payment);
    } else {
        MakeBuilding(*item, payment);
    }
}

void ObjectUpgradeBuilding::LevelUpTool(Item1& item, const StockPlan& payment) {
    const InventorySlot1* upgradeSlot = slot.Get();
    auto* tool = item.GetComponent<ToolStats>();
    // The slot could change while the timer ran, so the very same item must still be in it and
    // still have a level to gain.
    if (!upgradeSlot || upgradeSlot->item.Get() != &item || !tool || tool->levelStats.empty() ||
        tool->IsMaxLevel()) {
        TellPlayer(world(),
                   "'" + item.itemName + "' is no longer ready in the upgrade slot; nothing was upgraded.");
        return;
    }
    // Nothing below can turn the upgrade down any more, so payment and level go together.
    payment.Commit();
    tool->IncreaseLevel();
    RefreshSlot();
}

void ObjectUpgradeBuilding::MakeBuilding(Item1& item, const StockPlan& payment) {
    Inventory1* stock = inventory.Get();
    const GameObject* entry = CatalogueEntryFor(item.id);
    const Item1* kind = entry ? entry->GetComponent<Item1>() : nullptr;
    if (!kind) return;  // logged; nothing taken
    // A second plan, used only as a rehearsal, pays first and stores afterwards, so space freed by
    // the payment counts. If the recipe uses up all 5 units in a slot of a full stock, the
    // building can go into that slot.
    StockPlan room(stock->slots);
    if (!room.Pay(item.upgradeRecipe, 1) || !room.Store(*kind, 1)) {
        TellPlayer(world(), "No room for '" + item.itemName + "'; nothing was built.");
        return;
    }
    GameObject* copy = world().Instantiate(*entry, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    Item1* made = copy ? copy->GetComponent<Item1>() : nullptr;
    if (!made) {
        Debug::LogError("The building '" + item.id +
                        "' could not be made from the catalogue; nothing taken.");
        return;
    }
    // The building is kept as an item in the stock, so its object must not appear in the world at
    // the origin, where it was made.
    copy->SetActive(false);
    made->amount = 1;
    // Paid before storing, in the same order as the rehearsal, because the building may need a
    // slot that the payment empties.
    payment.Commit();
    stock->StoreUnits(*made, 1);
}

void ObjectUpgradeBuilding::ReplaceBuilding(Item1& item, const StockPlan& payment) {
    const GameObject* entry = CatalogueEntryFor(item.id);
    // The replacement is made first, at this station's position and rotation, so a failure leaves
    // the old station standing and its stock unpaid.
    GameObject* upgraded =
        entry ? world().Instantiate(*entry, transform().GetPosition(), transform().GetRotation()) : nullptr;
    if (!upgraded) {
        Debug::LogError("The upgrade '" + item.id + "' could not be made; '" + gameObject().GetName() +
                        "' stays and nothing is taken.");
        return;
    }
    // Must come before the stock is moved below, since the payment was planned on the slots as
    // they are now.
    payment.Commit();
    upgraded->transform().SetParent(transform().GetParent());

    const auto* old = GetComponent<Building>();
    Transform* user = old ? old->interactingPlayer.Get() : nullptr;
    // Asked for while the old building still knows its user; null when nobody is using it.
    Inventory1* playerInventory = old ? old->UserInventory() : nullptr;
    auto* station = upgraded->GetComponentInChildren<ObjectUpgradeBuilding>(true);
    Inventory1* to = station ? station->inventory.Get() : nullptr;
    if (to) to->Init(-1);
    // One unit above the station: at (4, 0, 2) the drop point is (4, 1, 2).
    const glm::vec3 dropAt = transform().GetPosition() + glm::vec3(0.0f, 1.0f, 0.0f);
    // Stands in for the new stock when the replacement has no station or no inventory to move
    // into.
    const std::vector<Ref<InventorySlot1>> none;
    MoveIntoReplacement(world(), inventory->slots, to ? to->slots : none, playerInventory, dropAt);
    const std::vector<Ref<InventorySlot1>> oldSlot{slot};
    const std::vector<Ref<InventorySlot1>> newSlot{station ? station->slot : Ref<InventorySlot1>()};
    // The upgrade slot is separate from the stock, so its tool is moved in a call of its own.
    MoveIntoReplacement(world(), oldSlot, newSlot, playerInventory, dropAt);
    // The new station has not flagged its upgrade slot yet, so it is shown the moved tool's recipe here.
    if (Item1* tool = station && station->slot ? station->slot->item.Get() : nullptr)
        station->ShowRecipe(*tool);

    auto* next = upgraded->GetComponent<Building>();
    // Hands the player over to the new building, which opens its own canvas for them.
    if (user && next) next->Interact(user->gameObject());
    // Last, because the steps above still read this station's slots, transform and user.
    world().Destroy(&gameObject());
}
