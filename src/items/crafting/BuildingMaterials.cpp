/*
 * Charges a building part in two passes: the first adds up the needs and compares them with the
 * stock, the second removes units. Nothing is taken until every need is met, and the second pass
 * relies on the null check made in the first.
 */
#include "items/crafting/BuildingMaterials.h"

#include <map>
#include <string>

#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"

using namespace platform;

namespace {
int UnitsOf(const Inventory1& inventory, const std::string& id) {
    int units = 0;
    for (const auto& ref : inventory.slots) {
        const InventorySlot1* slot = ref.Get();
        if (slot && slot->item && slot->item->id == id) units += slot->amount;
    }
    return units;
}
}  // namespace

bool BuildingMaterials::UseMaterials(Inventory1& inventory) const {
    // Needs are summed per material, so two lines of one material cannot pass on the same units.
    std::map<std::string, int> needs;
    for (const Recipe& entry : recipe) {
        if (!entry.material) {
            Debug::LogError("A cost line of '" + gameObject().GetName() +
                            "' has no material; nothing taken.");
            return false;
        }
        // Lines of 3 and 4 units of one id make a need of 7, so a stock of 5 fails.
        needs[entry.material->id] += entry.amount;
    }
    for (const auto& [id, need] : needs) {
        if (UnitsOf(inventory, id) < need) return false;
    }
    for (const Recipe& entry : recipe) {
        int toTake = entry.amount;
        for (const auto& ref : inventory.slots) {
            if (toTake <= 0) break;
            InventorySlot1* slot = ref.Get();
            if (!slot || !slot->item || slot->item->id != entry.material->id) continue;
            // RemoveOne drops the item with the last unit, which moves the search on: taking 5
            // from slots of 3 and 4 empties the first and leaves 2 in the second.
            while (toTake > 0 && slot->item) {
                slot->RemoveOne();
                --toTake;
            }
        }
    }
    return true;
}
