#include "base/buildings/ObjectUpgradeBuilding.h"

#include <algorithm>

#include "base/buildings/Building.h"
#include "items/GameItems.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/ToolStats.h"
#include "items/crafting/StockPlan.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

using namespace platform;

namespace {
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
        shown->SetItemCrafting(*item, 1);
    }
}

std::string ObjectUpgradeBuilding::StationName() const {
    return "Upgrade station '" + gameObject().GetName() + "'";
}

InventorySlot1* ObjectUpgradeBuilding::MakeSlot(Transform* parent) {
    return MakeStationSlot(world(), inventorySlotGO, parent, StationName());
}

void ObjectUpgradeBuilding::ShowRecipe(Item1& item) {
    selectedRecipeItem = &item;
    ShowRecipeLines(world(), recipeSlots, item.upgradeRecipe, inventorySlotGO, recipeSlotsParent.Get(),
                    "Upgrade station '" + gameObject().GetName() + "'", item.id);
}

void ObjectUpgradeBuilding::InitRecipeMaterials(std::vector<MaterialAmount>& tallies) {
    const Item1* recipeItem = selectedRecipeItem.Get();
    RecipeTally tally = CountRecipe(recipeSlots, inventory.Get(), recipeItem,
                                    recipeItem ? &recipeItem->upgradeRecipe : nullptr);
    tallies = std::move(tally.materials);
    canMakeMaterial = tally.canMake;
    maxItems = tally.maxItems;
}

int ObjectUpgradeBuilding::GetMaxCraftsUpgrade() {
    std::vector<MaterialAmount> tallies;
    InitRecipeMaterials(tallies);
    return maxItems;
}

void ObjectUpgradeBuilding::UpgradeTool() {
    const InventorySlot1* upgradeSlot = slot.Get();
    Item1* item = upgradeSlot ? upgradeSlot->item.Get() : nullptr;
    if (!item) return;
    auto* tool = item->GetComponent<ToolStats>();
    if (!tool || tool->levelStats.empty()) return;
    if (GetMaxCraftsUpgrade() <= 0 || !canMakeMaterial) return;
    if (tool->IsMaxLevel()) return;
    CraftUpgrade();
    tool->IncreaseLevel();
    RefreshSlot();
}

void ObjectUpgradeBuilding::CraftUpgrade() {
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
    StartBatch(recipeItem->craftingTime, [this, upgraded] { FinishUpgrade(upgraded); });
}

void ObjectUpgradeBuilding::RefreshSlot() {
    InventorySlot1* upgradeSlot = slot.Get();
    if (!upgradeSlot || !upgradeSlot->item) return;
    if (Image* shown = upgradeSlot->icon.Get()) {
        shown->sprite = upgradeSlot->item->icon;
    } else {
        upgradeSlot->UpdateUI();
    }
}

void ObjectUpgradeBuilding::FinishUpgrade(const Ref<Item1>& recipeItem) {
    Item1* item = recipeItem.Get();
    Inventory1* stock = inventory.Get();
    if (!item || !stock) {
        Debug::LogError("The item being upgraded at " + StationName() + " went away; nothing taken.");
        return;
    }
    StockPlan payment(stock->slots);
    if (payment.Pay(item->upgradeRecipe, 1)) payment.Commit();
    Output(*item);
}

void ObjectUpgradeBuilding::Output(Item1& recipeItem) {
    const Building* building = BuildingOf(recipeItem);
    if (!building) {
        RefreshSlot();
        return;
    }
    if (building->isUpgrade) {
        ReplaceBuilding(recipeItem);
        return;
    }
    recipeItem.amount = 1;
    const GameItems* catalogue = GameItems::Instance();
    const GameObject* entry = catalogue ? catalogue->GetItemByID(recipeItem.id) : nullptr;
    GameObject* copy = entry ? world().Instantiate(*entry, glm::vec3(0.0f), glm::quat(1, 0, 0, 0)) : nullptr;
    Item1* made = copy ? copy->GetComponent<Item1>() : nullptr;
    if (!made) {
        Debug::LogError("The building '" + recipeItem.id + "' could not be made from the catalogue.");
        return;
    }
    copy->SetActive(false);
    Inventory1* stock = inventory.Get();
    if (stock && !stock->AddMaterial(*made)) {
        Debug::LogWarning("Upgrade station '" + gameObject().GetName() + "' had no room for '" + made->id +
                          "'.");
    }
}

void ObjectUpgradeBuilding::ReplaceBuilding(const Item1& recipeItem) {
    const GameItems* catalogue = GameItems::Instance();
    const GameObject* entry = catalogue ? catalogue->GetItemByID(recipeItem.id) : nullptr;
    GameObject* upgraded =
        entry ? world().Instantiate(*entry, transform().GetPosition(), transform().GetRotation()) : nullptr;
    if (!upgraded) {
        Debug::LogError("The upgrade '" + recipeItem.id + "' could not be made; '" + gameObject().GetName() +
                        "' stays.");
        return;
    }
    upgraded->transform().SetParent(transform().GetParent());

    Inventory1* from = inventory.Get();
    auto* station = upgraded->GetComponentInChildren<ObjectUpgradeBuilding>(true);
    Inventory1* to = station ? station->inventory.Get() : nullptr;
    if (from && !to) {
        Debug::LogError("The upgrade '" + recipeItem.id +
                        "' has no upgrade station; the materials stay behind.");
    }
    if (from && to) {
        to->Init(-1);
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

    const auto* old = GetComponent<Building>();
    auto* next = upgraded->GetComponent<Building>();
    if (old && old->interactingPlayer && next) next->Interact(old->interactingPlayer->gameObject());
    world().Destroy(&gameObject());
}
