#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/IItemCarrier.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/ItemDragHandler.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"

namespace items_test {

// Stands in for the character's interaction component: hands out its hotbar, counts hand refreshes.
class TestCarrier : public platform::Component, public IItemCarrier {
public:
    platform::Ref<Inventory1> hotbar;
    std::vector<bool> refreshes;

    Inventory1* CarriedInventory() const override { return hotbar.Get(); }
    void AttachToolToCharacter(bool isMouseWheel) override { refreshes.push_back(isMouseWheel); }
};

// The slot and icon templates every inventory of the tests uses: a slot is a background image with
// its amount label at child 0; the icon, made under it on demand, is an image with a drag handle.
inline void RegisterSlotTemplates(platform::World& world, bool furnace = false) {
    using namespace platform;
    world.Templates().Register("ItemIcon", [](GameObject& root) {
        auto* rect = root.AddComponent<UiRect>();
        rect->size = glm::vec2(60.0f);
        root.AddComponent<Image>();
        root.AddComponent<ItemDragHandler>();
    });
    world.Templates().Register("InventorySlot", [furnace](GameObject& root) {
        root.AddComponent<UiRect>()->size = glm::vec2(80.0f);
        root.AddComponent<Image>();
        auto* slot = root.AddComponent<InventorySlot1>();
        slot->itemUI = "ItemIcon";
        slot->isFurnace = furnace;
        const int authoredChildren = furnace ? 2 : 1;
        for (int i = 0; i < authoredChildren; ++i) {
            GameObject* child = root.world().CreateGameObject(i == 0 ? "Amount" : "Frame", &root.transform());
            child->AddComponent<UiRect>()->size = glm::vec2(20.0f);
            auto* label = child->AddComponent<Text>();
            label->raycastTarget = false;
            if (i == 0) slot->itemsAmount = label;
        }
    });
}

// An item object with the given stacking; stands in the scene until it is picked up.
inline Item1* MakeItem(platform::World& world, const std::string& id, int amount = 1, int maxAmountStack = 10,
                       bool canBeStacked = true) {
    platform::GameObject* go = world.CreateGameObject(id);
    auto* item = go->AddComponent<Item1>();
    item->id = id;
    item->amount = amount;
    item->maxAmountStack = maxAmountStack;
    item->canBeStacked = canBeStacked;
    item->icon = platform::Sprite::Create(id + "Icon");
    return item;
}

// An inventory of `count` generated slots under `parent`, laid out in a row from (100, 100), 100
// pixels apart: slot i is centred at (140 + 100 i, 140).
inline Inventory1* MakeInventory(platform::World& world, platform::Transform* parent, int count,
                                 const std::string& name = "Inventory") {
    platform::GameObject* go = world.CreateGameObject(name, parent);
    auto* rect = go->AddComponent<platform::UiRect>();
    rect->anchorMin = glm::vec2(0.0f);
    rect->anchorMax = glm::vec2(1.0f);
    rect->size = glm::vec2(0.0f);
    auto* inventory = go->AddComponent<Inventory1>();
    inventory->inventorySlotGO = "InventorySlot";
    inventory->slotsAmount = count;
    inventory->Init(-1);
    for (int i = 0; i < count; ++i) {
        auto& slotRect = *inventory->slots[i]->gameObject().GetComponent<platform::UiRect>();
        slotRect.anchorMin = slotRect.anchorMax = slotRect.pivot = glm::vec2(0.0f);
        slotRect.anchoredPosition = glm::vec2(100.0f + 100.0f * i, 100.0f);
    }
    return inventory;
}

inline glm::vec2 SlotCentre(int i) { return {140.0f + 100.0f * i, 140.0f}; }

// Units per slot, in slot order.
inline std::vector<int> Amounts(const Inventory1& inventory) {
    std::vector<int> amounts;
    for (const auto& slot : inventory.slots) amounts.push_back(slot ? slot->amount : -1);
    return amounts;
}

}  // namespace items_test
