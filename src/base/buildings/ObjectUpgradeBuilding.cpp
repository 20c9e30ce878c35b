#include "base/buildings/ObjectUpgradeBuilding.h"

#include <algorithm>

#include "base/buildings/Building.h"
#include "items/GameItems.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/ToolStats.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

using namespace platform;

namespace {
const Building* BuildingOf(const Item1& item) { return item.GetComponent<Building>(); }

bool SameMaterial(const ObjectUpgradeBuilding::MaterialAmount& tally, const Item1& item) {
    return tally.myitem && tally.myitem->id == item.id;
}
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

InventorySlot1* ObjectUpgradeBuilding::MakeSlot(Transform* parent) {
    GameObject* copy = world().Instantiate(inventorySlotGO, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), parent);
    auto* made = copy ? copy->GetComponent<InventorySlot1>() : nullptr;
    if (!made) {
        Debug::LogError("Upgrade station '" + gameObject().GetName() + "' could not make a slot from '" +
                        inventorySlotGO + "'.");
    }
    return made;
}

void ObjectUpgradeBuilding::ShowRecipe(Item1& item) {
    selectedRecipeItem = &item;
    for (const auto& old : recipeSlots) {
        if (InventorySlot1* line = old.Get()) world().Destroy(&line->gameObject());
    }
    recipeSlots.clear();
    for (const Item1::Recipe& entry : item.upgradeRecipe) {
        InventorySlot1* line = MakeSlot(recipeSlotsParent.Get());
        if (!line) continue;
        recipeSlots.emplace_back(line);
        if (Item1* material = entry.material.Get()) {
            line->SetItemCrafting(*material, entry.amount);
        } else {
            Debug::LogError("An upgrade line of '" + item.id + "' has no material.");
        }
        line->isCrafting = false;
    }
}

void ObjectUpgradeBuilding::InitRecipeMaterials(std::vector<MaterialAmount>& tallies) {
    canMakeMaterial = true;
    maxItems = kNoLimit;
    for (const auto& ref : recipeSlots) {
        const InventorySlot1* line = ref.Get();
        tallies.push_back({line ? line->item : Ref<Item1>(), 0});
    }
    if (const Inventory1* stock = inventory.Get()) {
        for (const auto& ref : stock->slots) {
            const InventorySlot1* held = ref.Get();
            if (!held || !held->item) continue;
            for (MaterialAmount& tally : tallies) {
                if (SameMaterial(tally, *held->item)) tally.Amount += held->amount;
            }
        }
    }
    const Item1* recipeItem = selectedRecipeItem.Get();
    for (size_t i = 0; i < tallies.size(); ++i) {
        if (!recipeItem || i >= recipeItem->upgradeRecipe.size()) break;
        const int need = recipeItem->upgradeRecipe[i].amount;
        if (tallies[i].Amount < need) {
            canMakeMaterial = false;
            Debug::Log("not enough materials on the inventory");
            continue;
        }
        maxItems = std::min(maxItems, need == 0 ? 0 : tallies[i].Amount / need);
        const Building* building = BuildingOf(*recipeItem);
        if (building && building->isUpgrade) maxItems = 1;
    }
    if (maxItems == kNoLimit) maxItems = 0;
    if (!canMakeMaterial) maxItems = 0;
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
    const Item1* recipeItem = selectedRecipeItem.Get();
    if (!recipeItem) return;
    recipeTime = recipeItem->craftingTime;
    if (canMakeMaterial) StartCoroutine(StartCrafting(std::move(tallies)));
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

Routine ObjectUpgradeBuilding::StartCrafting(std::vector<MaterialAmount> tallies) {
    // The upgrade is the one counted now, whatever is put into the slot while it runs.
    const Ref<Item1> recipeItem = selectedRecipeItem;
    if (GameObject* bar = loadingBarParent.Get()) bar->SetActive(true);
    if (GameObject* blocker = blockInput.Get()) blocker->SetActive(true);
    while (recipeTimer < recipeTime) {
        recipeTimer += world().DeltaTime();
        if (Image* bar = loadingBar.Get()) bar->SetFillAmount(std::min(recipeTimer / recipeTime, 1.0f));
        NextFrame next;
        co_await next;
    }
    recipeTimer = 0.0f;
    if (Image* bar = loadingBar.Get()) bar->SetFillAmount(0.0f);
    if (GameObject* bar = loadingBarParent.Get()) bar->SetActive(false);
    if (GameObject* blocker = blockInput.Get()) blocker->SetActive(false);

    Item1* item = recipeItem.Get();
    if (!item) {
        Debug::LogError("The item being upgraded at '" + gameObject().GetName() +
                        "' went away; nothing taken.");
        co_return;
    }
    TakeMaterials(tallies, *item);
    Output(*item);
}

void ObjectUpgradeBuilding::TakeMaterials(std::vector<MaterialAmount>& tallies, const Item1& recipeItem) {
    Inventory1* stock = inventory.Get();
    if (!stock) return;
    // Counted again now: what was added or taken while the timer ran is neither lost nor made twice.
    for (MaterialAmount& tally : tallies) tally.Amount = 0;
    for (const auto& ref : stock->slots) {
        const InventorySlot1* held = ref.Get();
        if (!held || !held->item) continue;
        for (MaterialAmount& tally : tallies) {
            if (SameMaterial(tally, *held->item)) tally.Amount += held->amount;
        }
    }
    for (size_t i = 0; i < tallies.size() && i < recipeItem.upgradeRecipe.size(); ++i) {
        tallies[i].Amount = std::max(tallies[i].Amount - recipeItem.upgradeRecipe[i].amount, 0);
    }
    for (const auto& ref : stock->slots) {
        InventorySlot1* held = ref.Get();
        if (!held || !held->item) continue;
        const bool counted = std::any_of(tallies.begin(), tallies.end(), [&](const MaterialAmount& t) {
            return SameMaterial(t, *held->item);
        });
        if (counted) held->Clear();
    }
    for (MaterialAmount& tally : tallies) {
        Item1* material = tally.myitem.Get();
        if (!material) continue;
        for (int unit = 0; unit < tally.Amount; ++unit) stock->AddMaterial(*material);
    }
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
