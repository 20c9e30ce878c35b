// Eating and drinking from the hotbar: key C uses up one unit of any kind, the on-screen button
// keeps potions and drink containers in their slot.
#include "items/Consumable1.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/hotbar/GlobalItemDescription.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "player/vitals/HungerSystem.h"

using namespace platform;

namespace {
// The vitals of the hotbar's player; nullptr (logged) when there are none to feed.
HungerSystem* VitalsOf(const Inventory1& hotbar) {
    // The vitals are looked up from the player's object on each use, so nothing has to be bound
    // beforehand. Both callers stop on nullptr before they change the item or the slot.
    Transform* player = hotbar.player.Get();
    HungerSystem* vitals = player ? player->gameObject().GetComponentInChildren<HungerSystem>(true) : nullptr;
    if (!vitals) {
        Debug::LogError("Hotbar '" + hotbar.gameObject().GetName() +
                        "' has no player vitals to feed; nothing is consumed.");
    }
    return vitals;
}
}  // namespace

// Reads the amount first and removes the unit last, since the consumable belongs to the very item
// the slot is about to give up. An empty slot or an item without a Consumable1 ends it silently.
void Inventory1::ConsumeSelectedWithKey() {
    InventorySlot1* slot = SelectedSlot();
    Item1* item = slot ? slot->item.Get() : nullptr;
    auto* consumable = item ? item->GetComponent<Consumable1>() : nullptr;
    if (!consumable) return;
    HungerSystem* vitals = VitalsOf(*this);
    if (!vitals) return;
    switch (consumable->type) {
        case Consumable1::ConsumableType::food:
            vitals->AddHunger(consumable->amount);
            break;
        case Consumable1::ConsumableType::potion:
            vitals->AddHealth(consumable->amount);
            break;
        case Consumable1::ConsumableType::drink:
            vitals->AddThrist(consumable->amount);
            break;
    }
    slot->RemoveOne();
}

// An item that is not consumable skips the feeding block and goes straight to the amount check at
// the end.
void Inventory1::Consume() {
    InventorySlot1* slot = SelectedSlot();
    Item1* item = slot ? slot->item.Get() : nullptr;
    if (!item) return;
    if (auto* consumable = item->GetComponent<Consumable1>()) {
        HungerSystem* vitals = VitalsOf(*this);
        if (!vitals) return;
        switch (consumable->type) {
            case Consumable1::ConsumableType::food:
                vitals->AddHunger(consumable->amount);
                slot->RemoveOne();
                break;
            case Consumable1::ConsumableType::potion:
                vitals->AddHealth(consumable->amount);
                consumable->ConsumeDrink();
                slot->UpdateUI();
                break;
            case Consumable1::ConsumableType::drink:
                // canConsume decides only whether thirst is fed. ConsumeDrink runs either way, and
                // the slot is redrawn after it so that it shows the container's new state.
                if (consumable->canConsume) vitals->AddThrist(consumable->amount);
                consumable->ConsumeDrink();
                slot->UpdateUI();
                break;
        }
    }
    // Using up the last unit of food brings the amount to 0, and the popup closes because it has
    // nothing left to act on.
    if (slot->amount <= 0) {
        if (GlobalItemDescription* panel = GlobalItemDescription::Instance()) panel->HideMobileDropUI();
    }
}
