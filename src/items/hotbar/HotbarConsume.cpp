// Eating and drinking from the hotbar. Key C and the on-screen button do the same: food, and any
// drink or potion without level icons, is used up one unit per use; a drink or potion container
// (one with level icons) gives one level per use and stays in its slot, and an empty one gives nothing.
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
    Transform* player = hotbar.player.Get();
    HungerSystem* vitals = player ? player->gameObject().GetComponentInChildren<HungerSystem>(true) : nullptr;
    if (!vitals) {
        Debug::LogError("Hotbar '" + hotbar.gameObject().GetName() +
                        "' has no player vitals to feed; nothing is consumed.");
    }
    return vitals;
}

bool IsContainer(const Consumable1& consumable) {
    return consumable.type != Consumable1::ConsumableType::food && !consumable.icons.empty();
}
}  // namespace

void Inventory1::ConsumeSelected() {
    InventorySlot1* slot = SelectedSlot();
    Item1* item = slot ? slot->item.Get() : nullptr;
    auto* consumable = item ? item->GetComponent<Consumable1>() : nullptr;
    if (!consumable || !consumable->canConsume) return;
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
    if (IsContainer(*consumable)) {
        consumable->ConsumeDrink();
        slot->UpdateUI();
    } else {
        slot->RemoveOne();
    }
}

void Inventory1::Consume() {
    const InventorySlot1* slot = SelectedSlot();
    if (!slot || !slot->item) return;
    ConsumeSelected();
    if (slot->amount <= 0) {
        if (GlobalItemDescription* panel = GlobalItemDescription::Instance()) panel->HideMobileDropUI();
    }
}
