/*
 * Makes a carried turret in steps that can each refuse: check the template, check for room,
 * instantiate, hide, hand over to the inventory. The first two look only at the prototype, so a
 * refusal there leaves nothing to undo.
 */
#include "waves/turrets/TurretItem.h"

#include "items/Inventory1.h"
#include "items/ItemDrop.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "waves/turrets/Turret.h"

using namespace platform;

bool CarryTurret(World& world, const std::string& templateName, Inventory1& inventory, std::string& why) {
    const GameObject* prototype = world.Prototype(templateName);
    const Item1* kind = prototype ? prototype->GetComponent<Item1>() : nullptr;
    if (!kind || !prototype->GetComponent<Turret>()) {
        why = "'" + templateName + "' makes no turret item.";
        return false;
    }
    if (!inventory.CanAdd(*kind)) {
        why = "No room in the hotbar for the " + kind->itemName + ".";
        return false;
    }
    GameObject* carried = world.Instantiate(templateName, kCarriedParking);
    if (!carried) {
        why = "The " + kind->itemName + " could not be made.";
        return false;
    }
    carried->SetActive(false);
    if (!inventory.AddMaterial(*carried->GetComponent<Item1>())) {
        // The copy is already in the world here, so a refused one has to be destroyed or it would
        // stay behind, inactive.
        world.Destroy(carried);
        why = "The " + kind->itemName + " did not fit in the hotbar.";
        return false;
    }
    return true;
}
