// Dropping from the hotbar: one unit becomes a new object in front of the player. Tools and turrets
// are made for every client of the room; everything else only here.
#include "items/Consumable1.h"
#include "items/GameItems.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/ToolStats.h"
#include "items/hotbar/GlobalItemDescription.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/math/NumberFormat.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/render/Camera.h"
#include "waves/turrets/Turret.h"

using namespace platform;

bool Inventory1::DropPoint(glm::vec3& point) const {
    const Transform* owner = player.Get();
    if (!owner) {
        Debug::LogError("Hotbar '" + gameObject().GetName() + "' has no player to drop in front of.");
        return false;
    }
    glm::vec3 forward = owner->Forward();
    if (Camera* camera = Camera::Main(world())) {
        forward = camera->Forward();
    } else {
        Debug::LogWarning("No main camera: dropping along the player's forward instead.");
    }
    point = owner->GetPosition() + kDropReach * forward + glm::vec3(0.0f, 1.0f, 0.0f);
    return true;
}

GameObject* Inventory1::MakeDrop(const Item1& dropped, bool networked, const glm::vec3& at) {
    const GameObject* entry = CatalogueEntryFor(dropped.id);
    if (!entry) return nullptr;  // logged; the unit stays in the slot
    const glm::quat noRotation(1.0f, 0.0f, 0.0f, 0.0f);
    GameObject* made = networked ? world().GetService<net::NetworkClient>().Instantiate(entry->TemplateName(),
                                                                                        at, noRotation)
                                 : world().Instantiate(*entry, at, noRotation);
    if (!made) {
        Debug::LogError("'" + dropped.id + "' could not be made again from '" + entry->TemplateName() +
                        "'; it stays in the slot.");
    }
    return made;
}

void Inventory1::CarryStateOver(const Item1& dropped, GameObject& made, bool networked, bool withDrink) {
    // The copy is worth the one unit that left the slot, whatever a pickup of the template brings.
    if (auto* copy = made.GetComponent<Item1>()) copy->amount = 1;
    const auto* oldTool = dropped.GetComponent<ToolStats>();
    auto* newTool = made.GetComponent<ToolStats>();
    if (oldTool && newTool && !newTool->levelStats.empty()) newTool->SetLevel(oldTool->currentLevel);

    const auto* oldDrink = dropped.GetComponent<Consumable1>();
    auto* newDrink = made.GetComponent<Consumable1>();
    if (withDrink && oldDrink && newDrink && oldDrink->type == Consumable1::ConsumableType::drink) {
        newDrink->canConsume = oldDrink->canConsume;
        newDrink->currentConsumedLevel = oldDrink->currentConsumedLevel;
        newDrink->myItem = made.GetComponent<Item1>();
        const int level = newDrink->currentConsumedLevel;
        if (newDrink->myItem && level >= 0 && level < static_cast<int>(newDrink->icons.size())) {
            newDrink->myItem->icon = newDrink->icons[static_cast<size_t>(level)];
        }
    }

    const auto* oldTurret = dropped.GetComponent<Turret>();
    auto* newTurret = made.GetComponent<Turret>();
    if (oldTurret && newTurret) {
        Debug::Log("inside");
        Debug::Log("Current health: " + FormatFloat(oldTurret->currentHealth));
        if (networked) {
            newTurret->SavePreviousHealth(oldTurret->currentHealth);
        } else {
            // A local copy has no room identity to share its health through; it takes it directly.
            newTurret->UpdateHealth(oldTurret->currentHealth);
        }
    }
}

void Inventory1::TakeDroppedUnit(InventorySlot1& slot, bool hidePopup) {
    slot.amount -= 1;
    slot.UpdateUI();
    if (slot.amount > 0) return;
    Debug::Log("Clear ");
    slot.Clear();
    if (!hidePopup) return;
    if (GlobalItemDescription* panel = GlobalItemDescription::Instance()) panel->HideMobileDropUI();
}

void Inventory1::DropItem() {
    HideHand();
    if (!canUseScroll) return;
    InventorySlot1* slot = SelectedSlot();
    Item1* dropped = slot ? slot->item.Get() : nullptr;
    if (!dropped) return;

    const bool networked = dropped->GetComponent<ToolStats>() || dropped->GetComponent<Turret>();
    glm::vec3 at;
    if (networked && ghostObj) {
        at = ghostObj->transform().GetPosition();
    } else if (!DropPoint(at)) {
        return;
    }
    GameObject* made = MakeDrop(*dropped, networked, at);
    if (!made) return;
    CarryStateOver(*dropped, *made, networked, true);
    TakeDroppedUnit(*slot, true);
}

void Inventory1::DropMaterial(int slotIndex) {
    Debug::Log("Dropping");
    if (slotIndex < 0 || slotIndex >= static_cast<int>(slots.size())) {
        Debug::LogError("Inventory '" + gameObject().GetName() + "' has no slot " +
                        std::to_string(slotIndex) + " to drop from.");
        return;
    }
    InventorySlot1* slot = slots[static_cast<size_t>(slotIndex)].Get();
    Item1* dropped = slot ? slot->item.Get() : nullptr;
    if (!dropped) return;
    glm::vec3 at;
    if (!DropPoint(at)) return;
    GameObject* made = MakeDrop(*dropped, false, at);
    if (!made) return;
    CarryStateOver(*dropped, *made, false, false);
    TakeDroppedUnit(*slot, false);
}
