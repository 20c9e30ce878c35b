#include "items/InventorySlot1.h"

#include <algorithm>

#include "base/buildings/ObjectUpgradeBuilding.h"
#include "base/robot/AICharacters.h"
#include "items/Consumable1.h"
#include "items/Inventory1.h"
#include "items/Item1.h"
#include "items/ItemDragHandler.h"
#include "items/crafting/Crafting.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "waves/turrets/Turret.h"

using namespace platform;

bool InventorySlot1::IsEmpty() const { return !item; }

bool InventorySlot1::ShowsLostItem() const { return !item && (amount != 0 || icon); }

void InventorySlot1::SetItem(Item1& _item, int /*_amount*/) {
    if (!item) amount = 0;  // a slot whose item object went away holds nothing, whatever it still shows
    item = &_item;
    if (_item.canBeStacked) {
        amount = std::min(amount + _item.amount, _item.maxAmountStack);
    } else {
        amount += 1;
    }
    UpdateUI();
}

void InventorySlot1::SetItemCrafting(Item1& _item, int _amount) {
    shownOnly_ = true;
    amount = _amount;
    item = &_item;
    UpdateUI();
}

// True means that at least one more unit fits, not a whole pickup: 9 of 10 answers true even for
// an item that brings 5. RoomFor gives the exact number.
bool InventorySlot1::CanAdd(const Item1& _item) const {
    if (!item) return true;
    return item->id == _item.id && amount < item->maxAmountStack;
}

int InventorySlot1::RoomFor(const Item1& _item) const {
    // An empty slot always holds at least one unit, as the slot of a non-stacking item does.
    if (!item) return std::max(_item.maxAmountStack, 1);
    if (item->id != _item.id) return 0;
    // The floor at 0 keeps the answer usable when the slot holds more than the limit: 12 units
    // under a limit of 10 give 0, not -2.
    return std::max(item->maxAmountStack - amount, 0);
}

void InventorySlot1::AddUnits(Item1& _item, int units) {
    if (!item) amount = 0;  // a slot whose item object went away holds nothing, whatever it still shows
    item = &_item;  // the slot refers to the object added last
    amount += units;
    UpdateUI();
}

bool InventorySlot1::IsFull() const {
    if (!item) return false;
    if (amount != item->maxAmountStack) return false;
    Debug::Log("IS FULL");
    return true;
}

void InventorySlot1::RemoveOne() {
    if (!item) return;
    --amount;
    UpdateUI();
    // Clearing at zero also drops the item reference, which is what ends the loop over a slot in
    // BuildingMaterials::UseMaterials.
    if (amount <= 0) Clear();
}

void InventorySlot1::Clear() {
    shownOnly_ = false;
    item.Reset();
    amount = 0;
    if (Image* shown = icon.Get()) {
        shown->sprite = nullptr;
        world().DestroyImmediate(&shown->gameObject());
    }
    icon.Reset();
    if (itemsAmount) itemsAmount->text.assign(1, '0');  // (a plain "0" trips a false GCC 12 warning)
}

// Overwrites whatever this slot held, so callers pass content only to a slot they expect to be
// empty. The source is cleared after its values are copied, and the event is raised after that, so
// subscribers that count units find them in one slot only.
void InventorySlot1::CopySlot(InventorySlot1& other) {
    if (&other == this) return;  // clearing the source would empty this slot
    item = other.item;
    amount = other.amount;
    toolLevel = other.toolLevel;
    Debug::Log("Copying tool level");
    UpdateUI();
    other.Clear();
    if (ItemDropEvent.HasSubscribers()) ItemDropEvent.Raise();
    if (isUpgradeSlot && item) {
        // The station sits on the building that holds this slot's canvas.
        auto* station = gameObject().GetComponentInParent<ObjectUpgradeBuilding>(true);
        if (station) {
            station->ShowRecipe(*item);
        } else {
            Debug::LogError("Upgrade slot '" + gameObject().GetName() + "' has no upgrade station above it.");
        }
    }
}

void InventorySlot1::UpdateUI() {
    if (!item) {  // a slot whose item object went away reads as empty
        Clear();
        return;
    }
    const int index = IconIndex();
    Transform& slot = transform();
    // A plain slot keeps its icon at child 1, so with one child (1 < 2) a new icon is made and
    // lands at index 1. A furnace slot needs two children in place first, since its icon belongs
    // at index 2.
    if (slot.ChildCount() < index + 1) {
        if (!world().Instantiate(itemUI, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &slot)) {
            Debug::LogError("Slot '" + gameObject().GetName() + "' could not make its icon from '" + itemUI +
                            "'.");
            return;
        }
    }
    Transform* child = slot.ChildCount() > index ? slot.GetChild(index) : nullptr;
    Image* image = child ? child->gameObject().GetComponent<Image>() : nullptr;
    if (!image) {
        Debug::LogError("Slot '" + gameObject().GetName() + "' has no icon image at child " +
                        std::to_string(index) + ".");
        return;
    }
    icon = image;
    image->sprite = item->icon;
    if (itemsAmount) itemsAmount->text = std::to_string(amount);
}

// Changes the label only; amount is untouched, and the next UpdateUI writes the real count over
// it.
void InventorySlot1::SetAmountUI(int _amount) {
    if (itemsAmount) itemsAmount->text = std::to_string(_amount);
}

// ---- drag and drop --------------------------------------------------------------------------

bool InventorySlot1::AcceptsWearable(const Item1& dropped) const {
    if (!wearableOnly) return true;
    // A restricted slot needs both the component and the matching type, so an ordinary item is
    // refused.
    const Weareable* wearable = dropped.GetComponent<Weareable>();
    return wearable && wearable->type == weareableTypeAllowed;
}

void InventorySlot1::OnDrop(PointerEvent& eventData) {
    GameObject* dragged = eventData.dragged.Get();
    if (!dragged) return;  // the dragged icon went away during the drag
    auto* handle = dragged->GetComponent<ItemDragHandler>();
    InventorySlot1* source = handle ? handle->mySlot.Get() : nullptr;
    if (!source) {
        Debug::LogError("'" + dragged->GetName() + "' was dropped on slot '" + gameObject().GetName() +
                        "', but it is not an item of a slot.");
        return;
    }
    if (source == this || !source->item) return;
    // Checked on both ends, so units can neither leave nor enter a slot that only displays them.
    // The handle must also have begun a real drag, because OnBeginDrag can refuse one while a drop
    // still arrives.
    if (IsDisplayOnly() || source->IsDisplayOnly() || !handle->IsDragging()) return;
    if (!AcceptsWearable(*source->item)) return;

    if (item && item->id == source->item->id) {
        MergeFrom(*source);
        return;
    }
    // Moves go only into an empty slot: an item is never dropped onto a different one.
    if (item || transform().ChildCount() > IconIndex()) return;
    handle->parentAfterDrag = &transform();
    CopySlot(*source);
}

// Moves as many units as fit; references follow the units (this slot now refers to the source's
// object) and a slot without room changes nothing.
void InventorySlot1::MergeFrom(InventorySlot1& source) {
    // With 6 of 10 here and 7 in the source, room is 4, so 4 units move and 3 stay behind.
    const int room = std::max(item->maxAmountStack - amount, 0);
    const int moved = std::min(room, source.amount);
    if (moved <= 0) return;
    Item1& sourceItem = *source.item;
    source.amount -= moved;
    AddUnits(sourceItem, moved);
    if (source.amount <= 0) {
        source.Clear();
    } else {
        source.UpdateUI();
    }
}

// ---- clicks -----------------------------------------------------------------------------------

void InventorySlot1::OnPointerClick(PointerEvent& /*eventData*/) {
    if (!item) return;
    GameObject* parent = gameObject().ParentObject();
    Inventory1* inventory = parent ? parent->GetComponent<Inventory1>() : nullptr;
    if (inventory && inventory->canUseScroll) {
        const int index = inventory->IndexOf(*this);
        if (index >= 0) inventory->SelectSlot(index);
        // toConsume changes only for a consumable, so tapping something else leaves the earlier
        // choice in place.
        if (item && item->GetComponent<Consumable1>()) inventory->toConsume = item;
        if (item && item->GetComponent<Turret>()) {
            Debug::Log("pointer click!");
            inventory->ItemDropUI();
        }
        inventory->itemToDrop = item;
    }
    if (isCrafting) {
        HighlightAmongSiblings();
        if (Crafting* station = crafting.Get()) {
            station->ShowRecipe(*item);
        } else {
            Debug::LogError("Recipe slot '" + gameObject().GetName() + "' belongs to no crafting station.");
        }
    }
    if (isRobot) {
        Transform& slot = transform();
        // An active third child marks the resource as locked, and a tap then does nothing. The
        // count is tested first because the slot may have fewer children.
        const bool locked = slot.ChildCount() > 2 && slot.GetChild(2)->gameObject().activeSelf();
        if (!locked) {
            HighlightAmongSiblings();
            // The robot owns the menu this slot is part of.
            auto* robot = slot.Root()->gameObject().GetComponent<AICharacters>();
            if (robot) {
                robot->FindResource(*item);
            } else {
                Debug::LogError("Resource slot '" + gameObject().GetName() + "' belongs to no robot.");
            }
        }
    }
}

void InventorySlot1::HighlightAmongSiblings() {
    if (GameObject* parent = gameObject().ParentObject()) {
        for (Transform* sibling : parent->transform().Children()) {
            // Siblings without a slot component keep their colour.
            if (!sibling->gameObject().GetComponent<InventorySlot1>()) continue;
            if (auto* background = sibling->gameObject().GetComponent<Image>())
                background->color = kUnselected;
        }
    }
    // Runs after the loop, which also resets this slot as one of its parent's children.
    if (auto* background = GetComponent<Image>()) background->color = kTapped;
}
