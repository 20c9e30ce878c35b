#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Graphic.h"

class InventorySlot1;
class Item1;

// An ordered list of slots. Adding is first-fit: the slots are walked in order and each takes what it
// has room for, so a pickup is either placed whole or not at all. Items are matched by `id` only.
class Inventory1 : public platform::Component {
public:
    std::string inventorySlotGO;  // template of one slot, for generated slots
    int slotsAmount = 0;
    bool generateSlotsOnRuntime = true;
    std::vector<platform::Ref<InventorySlot1>> slots;  // authored first, generated appended
    std::vector<platform::Ref<platform::Image>> bgImages;
    int selectedSlot = 0;
    platform::Ref<platform::Transform> player;  // the owning player's object
    bool canUseScroll = false;                  // marks the player's hotbar
    bool isInit = false;
    bool dropStarted = false;
    bool canDrop = false;
    platform::Ref<platform::GameObject> ghostObj;
    bool dropPressedUI = false;
    platform::Ref<Item1> itemToDrop;
    platform::Ref<Item1> toConsume;

    // One-time set-up; -1 keeps `slotsAmount`.
    void Init(int _slotAmount);
    void Start() override;

    // True when one pickup of the item does not fit whole; logs "Cant add material" per refusing slot.
    bool IsInventoryFull(const Item1& itemToAdd) const;
    // Whether one pickup of the item fits whole; no logging.
    bool CanAdd(const Item1& item) const;
    // Adds one pickup of `material` and refreshes the tool in hand; false when nothing was added.
    bool AddMaterial(Item1& material);
    // Adds one pickup of `material` first-fit, without the tool-in-hand refresh.
    bool StackMaterial(Item1& material);
    // Moves what fits from `other` here, unit by unit; the rest stays there.
    void AddInventory(Inventory1& other);
    bool HasItem(const Item1& item) const;

    // Hotbar selection with wrap-around: the new slot's background turns red, the old one white.
    void SelectSlot(int index);
    // Position of a slot in `slots`, or -1.
    int IndexOf(const InventorySlot1& slot) const;

private:
    int RoomFor(const Item1& item, bool logRefusals) const;
    bool PlaceUnits(Item1& item, int units);
    void RefreshToolInHand();
};
