/*
 * Makes a second object for an item, either in the world for a drop or hidden for a hotbar to
 * carry, and gives it the state of the first. DropCopyOf goes through the catalogue entry of the
 * item's id, CarriedCopyOf through the template name of the item's own object. Both set the units
 * themselves and then call CarryStateOver. The source item is only read, so emptying its slot is
 * left to the caller.
 */
#include "items/ItemDrop.h"

#include "items/Consumable1.h"
#include "items/GameItems.h"
#include "items/Item1.h"
#include "items/ToolStats.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/math/NumberFormat.h"
#include "platform/net/client/NetworkClient.h"
#include "waves/turrets/Turret.h"

using namespace platform;

namespace {
// Each block needs the component on both objects, so a template that lacks one simply skips that
// part of the state.
void CarryStateOver(const Item1& dropped, GameObject& made, bool forRoom) {
    const auto* oldTool = dropped.GetComponent<ToolStats>();
    auto* newTool = made.GetComponent<ToolStats>();
    if (oldTool && newTool && !newTool->levelStats.empty()) newTool->SetLevel(oldTool->currentLevel);

    const auto* oldDrink = dropped.GetComponent<Consumable1>();
    auto* newDrink = made.GetComponent<Consumable1>();
    if (oldDrink && newDrink && oldDrink->type == Consumable1::ConsumableType::drink) {
        newDrink->canConsume = oldDrink->canConsume;
        newDrink->currentConsumedLevel = oldDrink->currentConsumedLevel;
        newDrink->myItem = made.GetComponent<Item1>();
        const int level = newDrink->currentConsumedLevel;
        // The level is checked against both ends before the cast, since a negative one would turn
        // into a huge index. With 4 icons, levels 0 to 3 set an icon and any other level leaves
        // the template's.
        if (newDrink->myItem && level >= 0 && level < static_cast<int>(newDrink->icons.size())) {
            newDrink->myItem->icon = newDrink->icons[static_cast<size_t>(level)];
        }
    }

    const auto* oldTurret = dropped.GetComponent<Turret>();
    auto* newTurret = made.GetComponent<Turret>();
    if (oldTurret && newTurret) {
        if (forRoom) {
            newTurret->SavePreviousHealth(oldTurret->currentHealth);
        } else {
            // A local copy has no room identity to share its health through; it takes it directly.
            newTurret->UpdateHealth(oldTurret->currentHealth);
        }
    }
}
}  // namespace

bool DropsForTheRoom(const Item1& item) {
    return item.GetComponent<ToolStats>() || item.GetComponent<Turret>();
}

GameObject* DropCopyOf(World& world, const Item1& dropped, int units, const glm::vec3& at, bool forRoom) {
    const GameObject* entry = CatalogueEntryFor(dropped.id);
    if (!entry) return nullptr;  // logged
    const glm::quat noRotation(1.0f, 0.0f, 0.0f, 0.0f);
    GameObject* made =
        forRoom ? world.GetService<net::NetworkClient>().Instantiate(entry->TemplateName(), at, noRotation)
                : world.Instantiate(*entry, at, noRotation);
    if (!made) {
        Debug::LogError("'" + dropped.id + "' could not be made again from '" + entry->TemplateName() + "'.");
        return nullptr;
    }
    if (const auto* turret = dropped.GetComponent<Turret>()) {
        Debug::Log("inside");
        Debug::Log("Current health: " + FormatFloat(turret->currentHealth));
    }
    // Worth what left the slot, whatever a pickup of the template brings.
    if (auto* copy = made->GetComponent<Item1>()) copy->amount = units;
    CarryStateOver(dropped, *made, forRoom);
    return made;
}

GameObject* CarriedCopyOf(World& world, const Item1& item) {
    const std::string& templateName = item.gameObject().TemplateName();
    GameObject* made = templateName.empty() ? nullptr : world.Instantiate(templateName, kCarriedParking);
    if (!made || !made->GetComponent<Item1>()) {
        Debug::LogError("'" + item.gameObject().GetName() + "' could not be carried: its template '" +
                        templateName + "' makes no item.");
        // An object that was made but carries no Item1 is removed again, or it would stay behind
        // at the parking spot.
        if (made) world.Destroy(made);
        return nullptr;
    }
    made->SetActive(false);
    made->GetComponent<Item1>()->amount = item.amount;
    // Passes false because this copy exists on this client only, so a turret takes its health
    // directly.
    CarryStateOver(item, *made, false);
    return made;
}
