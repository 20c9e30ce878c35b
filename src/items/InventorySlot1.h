#pragma once

#include <functional>
#include <string>

#include "items/Weareable.h"
#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

class Item1;
class Inventory1;
class Crafting;

// One slot of an inventory: a UI object that refers to an item object (never a copy) and counts its
// units. Its icon object, made from `itemUI`, is the drag handle; the slot takes drops and clicks.
class InventorySlot1 : public platform::Component,
                       public platform::IDropHandler,
                       public platform::IPointerClickHandler {
public:
    using ItemDropEventHandler = std::function<void()>;
    // Raised after slot contents were moved into an empty slot.
    inline static const platform::StaticEvent<> ItemDropEvent;

    static constexpr platform::Color kUnselected{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr platform::Color kSelected{1.0f, 0.0f, 0.0f, 1.0f};  // the hotbar selection
    static constexpr platform::Color kTapped{0.0f, 1.0f, 1.0f, 1.0f};    // recipe and robot lists

    std::string itemUI;  // template of the icon object (an image with an ItemDragHandler)
    platform::Ref<Item1> item;
    int amount = 0;
    platform::Ref<platform::Image> icon;
    platform::Ref<platform::Text> itemsAmount;
    bool isCrafting = false;  // a recipe-list slot of a crafting station
    bool isFurnace = false;   // its icon sits at child 2
    platform::Ref<Inventory1> myInventory;
    platform::Ref<Crafting> crafting;  // the station whose recipe a tap shows
    bool isRobot = false;              // a resource slot of the robot's menu
    int toolLevel = 0;
    bool wearableOnly = false;
    Weareable::WeareableType weareableTypeAllowed = Weareable::WeareableType::tool;
    bool isUpgradeSlot = false;
    // Shows items without holding them (building costs): no drags from or onto it, also while empty.
    // Recipe-list and robot slots are display-only as well, and so is a slot filled by SetItemCrafting
    // until it is cleared.
    bool displayOnly = false;

    bool IsEmpty() const;
    // Its item object went away (the room refused it, or it was destroyed) while it still shows units.
    bool ShowsLostItem() const;
    bool IsDisplayOnly() const { return displayOnly || shownOnly_ || isCrafting || isRobot; }
    int IconIndex() const { return isFurnace ? 2 : 1; }

    // Refers to `_item` and adds one pickup's units, at most up to its stack limit (`_amount` unused).
    void SetItem(Item1& _item, int _amount);
    // Shows `_item` with `_amount` units, for display slots; the slot takes no drags until cleared.
    void SetItemCrafting(Item1& _item, int _amount);
    bool CanAdd(const Item1& _item) const;
    // Units of `_item` this slot can still take: 0 when it holds another kind.
    int RoomFor(const Item1& _item) const;
    // Refers to `_item` and adds exactly `units` (the caller checked the room).
    void AddUnits(Item1& _item, int units);
    bool IsFull() const;
    void RemoveOne();
    // Empties the slot; one that only showed an item holds items normally again.
    void Clear();
    // Moves the whole content of `other` here and clears it.
    void CopySlot(InventorySlot1& other);
    void UpdateUI();
    void SetAmountUI(int _amount);

    void OnDrop(platform::PointerEvent& eventData) override;
    void OnPointerClick(platform::PointerEvent& eventData) override;

private:
    bool AcceptsWearable(const Item1& dropped) const;
    void MergeFrom(InventorySlot1& source);
    void HighlightAmongSiblings();

    bool shownOnly_ = false;  // filled by SetItemCrafting
};
