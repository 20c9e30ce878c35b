// What the interaction component does by touch: pickups, the gun shop areas, water; and the pull of
// dropped items toward it.
#include <algorithm>

#include "items/Consumable1.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/Water.h"
#include "platform/physics/Physics.h"
#include "player/interaction/GunShopAreas.h"
#include "player/interaction/InteractionKinds.h"
#include "player/interaction/TestCharacterController.h"

using namespace platform;

void TestCharacterController::OnTriggerEnter(Collider& other) {
    if (!HandlesContacts()) return;
    GameObject& touched = other.gameObject();
    const Ref<GameObject> touchedRef(&touched);
    GameObject& root = touched.transform().Root()->gameObject();
    auto* pickup = root.GetComponent<IInteractable>();
    if (pickup && root.GetComponent<Item1>() && !KindSet::Of(touched).Has(InteractionKind::Turret)) {
        const KindSet kinds = KindSet::Of(root);
        const bool placedOrAlive = kinds.Has(InteractionKind::CraftingStation) ||
                                   kinds.Has(InteractionKind::Resource) ||
                                   kinds.Has(InteractionKind::Furnace) ||
                                   kinds.Has(InteractionKind::Building) || kinds.Has(InteractionKind::Enemy);
        if (!placedOrAlive) pickup->Interact(gameObject());
    }
    // The pickup may have destroyed what was touched.
    if (!touchedRef) return;
    for (IGunShopArea* area : touched.GetComponents<IGunShopArea>()) area->ActivateWallGun(*this);
}

void TestCharacterController::OnTriggerStay(Collider& other) {
    if (!HandlesContacts()) return;
    if (other.transform().Root()->gameObject().GetComponent<Water>()) RefillDrinks();
}

void TestCharacterController::OnTriggerExit(Collider& other) {
    if (!HandlesContacts()) return;
    for (IGunShopArea* area : other.gameObject().GetComponents<IGunShopArea>())
        area->DeactivateWallGun(*this);
}

void TestCharacterController::RefillDrinks() {
    Inventory1* hotbar = inventory.Get();
    if (!hotbar) return;
    for (const auto& ref : hotbar->slots) {
        InventorySlot1* slot = ref.Get();
        Item1* item = slot ? slot->item.Get() : nullptr;
        auto* drink = item ? item->GetComponent<Consumable1>() : nullptr;
        if (!drink || drink->type != Consumable1::ConsumableType::drink) continue;
        drink->Refill();
        slot->UpdateUI();
    }
}

// Entries that went away are dropped first; each remaining item covers min(1, 4 dt) of its way, so a
// long frame brings it at most onto this component and never past it.
void TestCharacterController::FlyToMe(float dt) {
    flyToMeItems.erase(std::remove_if(flyToMeItems.begin(), flyToMeItems.end(),
                                      [](const Ref<Transform>& item) {
                                          return !item || !item->gameObject().activeInHierarchy();
                                      }),
                       flyToMeItems.end());
    if (flyToMeItems.empty()) return;
    const float fraction = std::min(1.0f, kFlyToMeRate * dt);
    const glm::vec3 here = transform().GetPosition();
    for (const auto& ref : flyToMeItems) {
        Transform& item = *ref.Get();
        const glm::vec3 from = item.GetPosition();
        item.SetPosition(from + (here - from) * fraction);
    }
}
