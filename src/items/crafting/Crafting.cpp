/*
 * Runs a crafting station from the recipe display to the finished item. ShowRecipe selects an item
 * and sizes the slider, Craft checks stock and room and starts the timer, and FinishBatch does the
 * paying and making when the time is up. Nothing is reserved in between, so FinishBatch works
 * everything out again from the stock as it is then. Payment is planned on a StockPlan and reaches
 * the slots only with Commit. An item that is an upgrade building takes its own path through
 * UpgradeBuilding, which replaces the building around this station.
 */
#include "items/crafting/Crafting.h"

#include <algorithm>
#include <cmath>

#include "base/buildings/Building.h"
#include "items/GameItems.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/PlayerNotice.h"
#include "items/StockMove.h"
#include "items/ToolStats.h"
#include "items/crafting/IResearch.h"
#include "items/crafting/StockPlan.h"
#include "items/hotbar/GlobalItemDescription.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/math/NumberFormat.h"

using namespace platform;

namespace {
IResearch* Research(World& world) { return world.FindObjectOfType<IResearch>(); }

// Null for an item that is not a Building, so callers test the pointer before they read isUpgrade.
const Building* AsBuilding(const Item1& item) { return dynamic_cast<const Building*>(&item); }

const Item1* ItemOf(const GameObject& entry) { return entry.GetComponent<Item1>(); }
}  // namespace

void Crafting::Awake() {
    // Bound to the craft button and the slider.
    RegisterMethod("Craft", &Crafting::Craft);
    RegisterMethod("UpdateTextOnSlider", &Crafting::UpdateTextOnSlider);
    if (Image* bar = loadingBar.Get()) bar->SetFillAmount(0.0f);
    itemSlots.clear();
    for (const auto& entry : items) {
        Item1* item = entry.Get();
        if (!item) {
            Debug::LogError("A craftable entry of '" + gameObject().GetName() + "' is empty; skipped.");
            // Skipped entries leave no gap, so itemSlots can be shorter than items and an index
            // into one need not fit the other.
            continue;
        }
        InventorySlot1* slot = MakeSlot(itemSlotsParent.Get());
        if (!slot) continue;
        itemSlots.emplace_back(slot);
        slot->SetItemCrafting(*item, 1);
        slot->crafting = this;
    }
    // Runs after the loop because the research filter works on the recipe list that has just been
    // built.
    if (IResearch* research = Research(world())) research->UpdateTechs();
}

void Crafting::OnEnable() {
    // The handler captures this station and is registered under it as owner. OnDisable removes it
    // by that owner, so a closed station no longer recounts when items are dropped.
    InventorySlot1::ItemDropEvent.Add([this] { UpdateSlider(); }, this);
    // Research may have changed while the station was closed.
    if (IResearch* research = Research(world())) research->UpdateStation(*this);
}

void Crafting::OnDisable() {
    InventorySlot1::ItemDropEvent.RemoveOwner(this);
    TimedStation::OnDisable();
}

std::string Crafting::StationName() const { return "Crafting station '" + gameObject().GetName() + "'"; }

InventorySlot1* Crafting::MakeSlot(Transform* parent) {
    return MakeStationSlot(world(), inventorySlotGO, parent, StationName());
}

void Crafting::ShowRecipe(Item1& item) {
    selectedRecipeItem = &item;
    ShowRecipeLines(world(), recipeSlots, item.recipe, inventorySlotGO, recipeSlotsParent.Get(),
                    StationName(), item.id);
    if (GlobalItemDescription* panel = GlobalItemDescription::Instance()) panel->SetItemUI(item);
    // Needs selectedRecipeItem and the new recipe lines in place, since the maximum is counted
    // from both.
    UpdateSlider();
}

void Crafting::UpdateSlider() {
    Slider* count = slider.Get();
    if (!count) return;
    // Counting also refreshes canMakeMaterial and maxItems. The slider then starts at 1 and drops
    // to the maximum when that is lower: with 5 possible crafts it shows 1, with none it shows 0.
    const float most = static_cast<float>(GetMaxCrafts());
    count->SetMaxValue(most);
    count->SetValue(1.0f);
    count->SetMinValue(0.0f);
    if (count->GetValue() > most) count->SetValue(most);
}

void Crafting::UpdateTextOnSlider() {
    const Slider* count = slider.Get();
    Text* label = currentCraftAmount.Get();
    if (count && label) label->text = FormatInt(static_cast<int64_t>(std::lround(count->GetValue())));
}

int Crafting::GetMaxCrafts() {
    std::vector<MaterialAmount> tallies;
    // The tallies are thrown away here; the call is made for maxItems, which it sets as a side
    // effect.
    InitRecipeMaterials(tallies);
    return maxItems;
}

void Crafting::InitRecipeMaterials(std::vector<MaterialAmount>& recipeMaterials) {
    const Item1* recipeItem = selectedRecipeItem.Get();
    // With no item selected the recipe is null, and the result is maxItems 0 while canMakeMaterial
    // stays true. That flag alone therefore does not mean that something can be made.
    RecipeTally tally =
        CountRecipe(recipeSlots, inventory.Get(), recipeItem, recipeItem ? &recipeItem->recipe : nullptr);
    recipeMaterials = std::move(tally.materials);
    canMakeMaterial = tally.canMake;
    maxItems = tally.maxItems;
}

// The slider's count, never more than the last material count allows.
int Crafting::RequestedCount() const {
    // Relies on a fresh maxItems, which is why Craft calls InitRecipeMaterials first. A slider at
    // 2.6 rounds to 3 and is cut to 2 when the stock pays for 2; a station without a slider asks
    // for 1.
    const int requested = slider ? static_cast<int>(std::lround(slider->GetValue())) : 1;
    return std::clamp(requested, 0, maxItems);
}

void Crafting::Craft() {
    Item1* recipeItem = selectedRecipeItem.Get();
    if (!recipeItem || RefuseWhileBusy()) return;
    Inventory1* stock = inventory.Get();
    if (!stock) {
        Debug::LogError(StationName() + " has no inventory.");
        return;
    }
    // Looked up before the timer starts, so the player does not wait for an item that the
    // catalogue cannot supply.
    const GameObject* entry = CatalogueEntryFor(recipeItem->id);
    if (!entry || !ItemOf(*entry)) {
        Debug::LogError(StationName() + " cannot make '" + recipeItem->id + "'; nothing is taken.");
        return;
    }
    std::vector<MaterialAmount> tallies;
    InitRecipeMaterials(tallies);
    if (!canMakeMaterial) return;
    const int count = RequestedCount();
    const Building* building = AsBuilding(*recipeItem);
    const bool replacesBuilding = building && building->isUpgrade;
    // Asks only whether at least one unit can be paid for and stored; the full count still goes
    // into the batch and is sized down in FinishBatch. An upgrade is left out because its result
    // stands in the world and needs no slot.
    if (count > 0 && !replacesBuilding &&
        AffordableBatch(stock->slots, recipeItem->recipe, *ItemOf(*entry), count) == 0) {
        TellPlayer(world(), "No room for '" + recipeItem->itemName + "'; nothing was crafted.");
        return;
    }
    StartCrafting(count);
}

void Crafting::StartCrafting(int count) {
    Item1* recipeItem = selectedRecipeItem.Get();
    if (!recipeItem) return;
    // The batch is the item shown now, whatever is tapped while it runs.
    const Ref<Item1> crafted = recipeItem;
    // The callback keeps its own reference and count, so a later tap or slider move does not
    // change the running batch.
    StartBatch(recipeItem->craftingTime, [this, crafted, count] { FinishBatch(crafted, count); });
}

void Crafting::FinishBatch(const Ref<Item1>& recipeItem, int requested) {
    Item1* item = recipeItem.Get();
    Inventory1* stock = inventory.Get();
    if (!item || !stock) {
        Debug::LogError("The item crafted at " + StationName() + " went away; nothing made.");
        return;
    }
    const GameObject* entry = CatalogueEntryFor(item->id);
    if (!entry || !ItemOf(*entry)) return;
    // Must come before the upgrade branch, which always pays for one building and does not look at
    // the count.
    if (requested <= 0) {  // a batch of 0 runs and makes nothing
        UpdateSlider();
        return;
    }
    const Building* building = AsBuilding(*item);
    if (building && building->isUpgrade) {
        // Pays on the plan only. The slots stay untouched until UpgradeBuilding commits, which it
        // does once the new building exists.
        StockPlan payment(stock->slots);
        if (!payment.Pay(item->recipe, 1)) {
            TellPlayer(world(),
                       "The materials for '" + item->itemName + "' are no longer there; nothing was built.");
            UpdateSlider();
            return;
        }
        UpgradeBuilding(*item, *entry, payment);
        return;
    }
    // Paid from what the stock holds now: what was taken away meanwhile is not made.
    const int made = AffordableBatch(stock->slots, item->recipe, *ItemOf(*entry), requested);
    if (made < requested) {
        TellPlayer(world(), "Made " + std::to_string(made) + " of " + std::to_string(requested) + " '" +
                                item->itemName + "': not enough materials or room.");
    }
    if (made > 0) {
        // The materials leave the slots before Output runs, because AffordableBatch counted the
        // slots they free as room for the result. Pay's answer is not read, as AffordableBatch has
        // just accepted this same count.
        StockPlan payment(stock->slots);
        payment.Pay(item->recipe, made);
        payment.Commit();
        Output(*entry, made);
        if (IResearch* research = Research(world())) research->CheckResearchCenterCreated(*item);
    }
    UpdateSlider();
}

// Every crafted item is a new record made from the catalogue: a kind that stacks as one record for the
// batch, anything else (tools keep their own level) one record per unit.
void Crafting::Output(const GameObject& entry, int count) {
    Inventory1* stock = inventory.Get();
    const Item1* kind = ItemOf(entry);
    // FinishBatch has already checked the inventory and the entry's Item1. For a batch of 3, a
    // stacking kind gives one record stored with 3 units, while a tool gives three records of 1
    // unit, even if it is marked as stackable.
    const bool stacks = kind->canBeStacked && !kind->GetComponent<ToolStats>();
    const int records = stacks ? 1 : count;
    for (int i = 0; i < records; ++i) {
        GameObject* copy = world().Instantiate(entry, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        Item1* made = copy ? copy->GetComponent<Item1>() : nullptr;
        if (!made) {
            Debug::LogError(StationName() + " could not make '" + kind->id + "' from the catalogue.");
            continue;
        }
        copy->SetActive(false);
        made->amount = 1;
        const int units = stacks ? count : 1;
        if (stock->StoreUnits(*made, units) < units)
            Debug::LogError(StationName() + " had no room for a crafted '" + kind->id + "'.");
    }
}

// Swaps the building that is this station's parent for a new one at the same place and rotation.
// The order matters: make the new building, commit the payment, move what is left, then destroy
// the old one. Both early returns come before the commit, so a failed upgrade costs nothing.
void Crafting::UpgradeBuilding(Item1& recipeItem, const GameObject& entry, const StockPlan& payment) {
    Transform* holder = transform().GetParent();
    if (!holder) {
        Debug::LogError(StationName() + " has no building to upgrade; nothing is taken.");
        return;
    }
    GameObject& oldBuilding = holder->gameObject();
    GameObject* newBuilding = world().Instantiate(entry, holder->GetPosition(), holder->GetRotation());
    if (!newBuilding) {
        Debug::LogError("The upgrade '" + recipeItem.id + "' could not be made; '" + oldBuilding.GetName() +
                        "' stays and nothing is taken.");
        return;
    }
    // Committed before the stock is moved, or the materials just paid would travel into the new
    // building.
    payment.Commit();
    if (buildingUpgradeEvent.HasSubscribers()) buildingUpgradeEvent.Raise(&oldBuilding, newBuilding);
    newBuilding->transform().SetParent(holder->GetParent());

    // The new building's station sits on its canvas, below the building's root; what it has no room
    // for goes to the player using the building, or is dropped beside it.
    auto* old = oldBuilding.GetComponent<Building>();
    auto* station = newBuilding->GetComponentInChildren<Crafting>(true);
    Inventory1* to = station ? station->inventory.Get() : nullptr;
    if (to) to->Init(-1);
    // Stands in for the slots when the new building has no station or inventory, so the whole
    // stock goes on to the player or is dropped.
    const std::vector<Ref<InventorySlot1>> none;
    MoveIntoReplacement(world(), inventory->slots, to ? to->slots : none,
                        old ? old->UserInventory() : nullptr,
                        holder->GetPosition() + glm::vec3(0.0f, 1.0f, 0.0f));

    Debug::Log("OBJ NAME: " + oldBuilding.GetName());
    auto* upgraded = newBuilding->GetComponent<Building>();
    if (!old) Debug::Log("NULL 1");
    if (old && !old->interactingPlayer) Debug::Log("No interacting player");
    if (!upgraded) Debug::Log("NULL 2");
    if (old && old->interactingPlayer && upgraded) upgraded->Interact(old->interactingPlayer->gameObject());

    if (IResearch* research = Research(world())) research->CheckResearchCenterCreated(recipeItem);
    if (GlobalItemDescription* panel = GlobalItemDescription::Instance()) panel->HideUI();
    // Comes last because the steps above still read the old building, its position and this
    // station's inventory, which go away with it.
    world().Destroy(&oldBuilding);
}
