/*
 * Runs a crafting station: it lists the craftable items, shows the recipe of the tapped one, and
 * turns materials into output after a timed wait. ShowRecipe stores the selection and fills the
 * recipe slots, from which InitRecipeMaterials works out canMakeMaterial and maxItems for both the
 * slider and Craft. Craft then starts the StartCrafting coroutine, which waits, calls Consume and
 * finally Output. Output either adds items to the station's inventory or replaces the whole
 * building with its upgrade.
 */
#include "items/crafting/Crafting.h"

#include <algorithm>
#include <cmath>

#include "base/buildings/Building.h"
#include "items/GameItems.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/ToolStats.h"
#include "items/crafting/IResearch.h"
#include "items/hotbar/GlobalItemDescription.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/math/NumberFormat.h"

using namespace platform;

namespace {
IResearch* Research(World& world) { return world.FindObjectOfType<IResearch>(); }

// Null for an item that is not a building, which callers use as the test.
const Building* AsBuilding(const Item1& item) { return dynamic_cast<const Building*>(&item); }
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
            continue;
        }
        InventorySlot1* slot = MakeSlot(itemSlotsParent.Get());
        if (!slot) continue;
        itemSlots.emplace_back(slot);
        slot->SetItemCrafting(*item, 1);
        // A tap on the slot reaches ShowRecipe through this reference.
        slot->crafting = this;
    }
    if (IResearch* research = Research(world())) research->UpdateTechs();
}

void Crafting::OnEnable() {
    // Registered with this station as owner so that OnDisable can remove it; the lambda holds a
    // bare pointer and must not outlive the station.
    InventorySlot1::ItemDropEvent.Add([this] { UpdateSlider(); }, this);
}

void Crafting::OnDisable() { InventorySlot1::ItemDropEvent.RemoveOwner(this); }

InventorySlot1* Crafting::MakeSlot(Transform* parent) {
    return MakeStationSlot(world(), inventorySlotGO, parent, "Crafting station '" + gameObject().GetName() + "'");
}

// The order matters: UpdateSlider counts from the selection and from the recipe slots, so both
// must be in place before it runs.
void Crafting::ShowRecipe(Item1& item) {
    selectedRecipeItem = &item;
    ShowRecipeLines(world(), recipeSlots, item.recipe, inventorySlotGO, recipeSlotsParent.Get(),
                    "Crafting station '" + gameObject().GetName() + "'", item.id);
    if (GlobalItemDescription* panel = GlobalItemDescription::Instance()) panel->SetItemUI(item);
    UpdateSlider();
}

void Crafting::UpdateSlider() {
    Slider* count = slider.Get();
    if (!count) return;
    const float most = static_cast<float>(GetMaxCrafts());
    count->SetMaxValue(most);
    count->SetValue(1.0f);
    count->SetMinValue(0.0f);
    // When nothing is affordable the maximum is 0, and this brings a value still at 1 down to it.
    if (count->GetValue() > most) count->SetValue(most);
}

void Crafting::UpdateTextOnSlider() {
    const Slider* count = slider.Get();
    Text* label = currentCraftAmount.Get();
    // Rounds the same way as StartCrafting, so a slider at 2.6 reads 3 and requests 3.
    if (count && label) label->text = FormatInt(static_cast<int64_t>(std::lround(count->GetValue())));
}

// The tallies are thrown away; the result comes from maxItems, which the count sets along with
// canMakeMaterial.
int Crafting::GetMaxCrafts() {
    std::vector<MaterialAmount> tallies;
    InitRecipeMaterials(tallies);
    return maxItems;
}

void Crafting::InitRecipeMaterials(std::vector<MaterialAmount>& recipeMaterials) {
    const Item1* recipeItem = selectedRecipeItem.Get();
    RecipeTally tally = CountRecipe(recipeSlots, inventory.Get(), recipeItem, recipeItem ? &recipeItem->recipe : nullptr);
    recipeMaterials = std::move(tally.materials);
    canMakeMaterial = tally.canMake;
    maxItems = tally.maxItems;
}

void Crafting::Craft() {
    Item1* recipeItem = selectedRecipeItem.Get();
    if (!recipeItem) return;
    Inventory1* stock = inventory.Get();
    if (!stock) {
        Debug::LogError("Crafting station '" + gameObject().GetName() + "' has no inventory.");
        return;
    }
    if (stock->IsInventoryFull(*recipeItem)) return;
    std::vector<MaterialAmount> tallies;
    // Counted again at the press, since the stock may have changed since the slider was last
    // updated.
    InitRecipeMaterials(tallies);
    recipeTime = recipeItem->craftingTime;
    if (canMakeMaterial) StartCoroutine(StartCrafting(std::move(tallies)));
}

// The tallies come by value because the coroutine outlives Craft, whose local vector is gone after
// the first wait.
Routine Crafting::StartCrafting(std::vector<MaterialAmount> recipeMaterials) {
    // The batch is the one counted now, whatever is tapped while it runs.
    const Ref<Item1> recipeItem = selectedRecipeItem;
    const int affordable = maxItems;
    SetStationBusy(loadingBarParent, loadingBar, blockInput, true);
    // With the timer at 0, a recipe time of 0 skips the loop, so nothing is waited for and the
    // division below never meets a zero.
    while (recipeTimer < recipeTime) {
        recipeTimer += world().DeltaTime();
        if (Image* bar = loadingBar.Get()) bar->SetFillAmount(std::min(recipeTimer / recipeTime, 1.0f));
        NextFrame next;
        co_await next;
    }
    // The timer is a member, so it must be back at 0 for the next batch to wait its full time.
    recipeTimer = 0.0f;
    SetStationBusy(loadingBarParent, loadingBar, blockInput, false);

    Item1* item = recipeItem.Get();
    if (!item) {
        Debug::LogError("The item being crafted at '" + gameObject().GetName() +
                        "' went away; nothing made.");
        co_return;
    }
    // Never more than the counted materials pay for, should the slider have moved meanwhile.
    const int requested = slider ? static_cast<int>(std::lround(slider->GetValue())) : 1;
    // A slider at 5 with materials for 3 makes 3; without a slider the request is 1.
    const int count = std::clamp(requested, 0, affordable);
    // Payment comes before the output enters the same inventory, because the tallies were counted
    // without it.
    Consume(recipeMaterials, *item, count);
    Output(*item, count);
    if (IResearch* research = Research(world())) research->CheckResearchCenterCreated(*item);
    UpdateSlider();
    NextFrame last;
    co_await last;
}

void Crafting::Consume(std::vector<MaterialAmount>& tallies, const Item1& recipeItem, int count) {
    Inventory1* stock = inventory.Get();
    if (!stock) return;
    // Tallies and recipe lines are paired by index, so they must be in the same order. An amount
    // of 20 with 3 crafts at 4 units each becomes 8.
    for (size_t i = 0; i < tallies.size() && i < recipeItem.recipe.size(); ++i) {
        tallies[i].Amount -= count * recipeItem.recipe[i].amount;
    }
    KeepOnlyRemainders(*stock, tallies);
}

void Crafting::AddOutput(Item1& item) {
    Inventory1* stock = inventory.Get();
    if (stock && !stock->AddMaterial(item)) {
        Debug::LogWarning("Crafting station '" + gameObject().GetName() + "' had no room for a crafted '" +
                          item.id + "'.");
    }
}

void Crafting::Output(Item1& recipeItem, int count) {
    const Building* building = AsBuilding(recipeItem);
    if (building && building->isUpgrade) {
        // A batch of 0 took no materials, so it upgrades nothing either.
        if (count >= 1) UpgradeBuilding(recipeItem);
        return;
    }
    for (int i = 0; i < count; ++i) {
        // Set on the recipe item itself, so that each pass brings one unit when the item stacks,
        // whatever amount it carried before.
        recipeItem.amount = 1;
        if (!building && recipeItem.GetComponent<ToolStats>()) {
            // Every crafted tool is its own object, so each keeps its own level.
            const GameItems* catalogue = GameItems::Instance();
            const GameObject* entry = catalogue ? catalogue->GetItemByID(recipeItem.id) : nullptr;
            GameObject* copy =
                entry ? world().Instantiate(*entry, glm::vec3(0.0f), glm::quat(1, 0, 0, 0)) : nullptr;
            Item1* tool = copy ? copy->GetComponent<Item1>() : nullptr;
            if (!tool) {
                Debug::LogError("The tool '" + recipeItem.id + "' could not be made from the catalogue.");
                continue;
            }
            // The inventory refers to the object, so the copy must exist, but it should not appear
            // in the world while carried.
            copy->SetActive(false);
            AddOutput(*tool);
        } else {
            // No copy is made here: the slot refers to the recipe item itself, and repeated crafts
            // only raise the count.
            AddOutput(recipeItem);
        }
    }
}

// Replaces the building this station hangs under: creates the new one in the same place, moves the
// stored items, hands over the player and then removes the old one. The old building is removed
// last, so it still stands if the new one cannot be made.
void Crafting::UpgradeBuilding(Item1& recipeItem) {
    Transform* holder = transform().GetParent();
    if (!holder) {
        Debug::LogError("Crafting station '" + gameObject().GetName() + "' has no building to upgrade.");
        return;
    }
    GameObject& oldBuilding = holder->gameObject();
    const GameItems* catalogue = GameItems::Instance();
    const GameObject* entry = catalogue ? catalogue->GetItemByID(recipeItem.id) : nullptr;
    GameObject* newBuilding =
        entry ? world().Instantiate(*entry, holder->GetPosition(), holder->GetRotation()) : nullptr;
    if (!newBuilding) {
        Debug::LogError("The upgrade '" + recipeItem.id + "' could not be made; '" + oldBuilding.GetName() +
                        "' stays.");
        return;
    }
    // Raised before the stored items move, so subscribers see both buildings with the contents
    // still in the old one.
    if (buildingUpgradeEvent.HasSubscribers()) buildingUpgradeEvent.Raise(&oldBuilding, newBuilding);
    newBuilding->transform().SetParent(holder->GetParent());

    // The new building's station sits on its canvas, below the building's root.
    Inventory1* from = inventory.Get();
    auto* station = newBuilding->GetComponentInChildren<Crafting>(true);
    Inventory1* to = station ? station->inventory.Get() : nullptr;
    if (from && to) {
        to->Init(-1);
        // Contents keep their slot number, and CopySlot carries the tool level along and clears
        // the source.
        for (size_t i = 0; i < from->slots.size(); ++i) {
            InventorySlot1* source = from->slots[i].Get();
            if (!source || source->amount <= 0) continue;
            InventorySlot1* target = i < to->slots.size() ? to->slots[i].Get() : nullptr;
            if (!target) {
                Debug::LogError("The upgraded station has no slot " + std::to_string(i) +
                                "; its contents stay behind.");
                continue;
            }
            target->CopySlot(*source);
        }
    }

    Debug::Log("OBJ NAME: " + oldBuilding.GetName());
    auto* old = oldBuilding.GetComponent<Building>();
    auto* upgraded = newBuilding->GetComponent<Building>();
    if (!old) Debug::Log("NULL 1");
    if (old && !old->interactingPlayer) Debug::Log("No interacting player");
    if (!upgraded) Debug::Log("NULL 2");
    // Must come before the old building is destroyed, because the player is read from it.
    if (old && old->interactingPlayer && upgraded) upgraded->Interact(old->interactingPlayer->gameObject());

    if (GlobalItemDescription* panel = GlobalItemDescription::Instance()) panel->HideUI();
    // This station is a child of the old building, and StartCrafting still uses it after Output
    // returns, so the removal must not happen inside this call as DestroyImmediate would do it.
    world().Destroy(&oldBuilding);
}
