#include "waves/turrets/TurretItem.h"

#include "items/IItemCarrier.h"
#include "items/Inventory1.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkView.h"
#include "waves/director/RoomCache.h"
#include "waves/turrets/Turret.h"

using namespace platform;

namespace {
// Carried turrets wait out of sight, inactive, until the hotbar places a new one.
const glm::vec3 kCarriedParking{100.0f, 100.0f, 100.0f};

bool IsNetworkCopy(const net::NetworkView* view) { return view && view->ViewId() >= net::kViewsPerActor; }
}  // namespace

void TurretItem::Awake() {
    Item1::Awake();
    RegisterMethod("UpdateGO", &TurretItem::UpdateGO);
}

void TurretItem::Interact(GameObject& go) {
    if (!IsNetworkCopy(view.Get())) {
        Item1::Interact(go);  // a local turret is carried as itself
        return;
    }
    auto* carrier = go.GetComponent<IItemCarrier>();
    Inventory1* inventory = carrier ? carrier->CarriedInventory() : nullptr;
    if (!inventory) {
        Debug::LogError("'" + go.GetName() + "' has no inventory to take '" + gameObject().GetName() +
                        "' into.");
        return;
    }
    if (!gameObject().activeInHierarchy()) {
        Debug::LogWarning("'" + gameObject().GetName() + "' was already taken.");
        return;
    }
    const Turret* turret = GetComponent<Turret>();
    std::string why;
    if (!CarryTurret(world(), gameObject().TemplateName(),
                     turret ? std::optional<float>(turret->currentHealth) : std::nullopt, *inventory, why)) {
        Debug::LogWarning(why);
        return;
    }
    Debug::Log("Interacing ITEM");
    gameObject().SetActive(false);  // at once: it cannot be taken twice here
    if (!RemoveFromRoom(gameObject())) view->RPC("UpdateGO", net::CallTarget::All, false);
}

void TurretItem::UpdateGO(bool enable) {
    gameObject().SetActive(enable);
    if (!enable && view && view->IsMine()) RemoveFromRoom(gameObject());
}

bool CarryTurret(World& world, const std::string& templateName, std::optional<float> health,
                 Inventory1& inventory, std::string& why) {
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
    if (health) carried->GetComponent<Turret>()->currentHealth = *health;
    if (!inventory.AddMaterial(*carried->GetComponent<Item1>())) {
        world.Destroy(carried);
        why = "The " + kind->itemName + " did not fit in the hotbar.";
        return false;
    }
    return true;
}
