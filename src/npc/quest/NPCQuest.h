#pragma once

#include <vector>

#include "items/IInteractable.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "player/interaction/InteractionKinds.h"

class Inventory1;
class Item1;

// An NPC that asks for items: using it opens two quest windows, one listing what it needs and one
// taking what the player hands over; a button checks that every needed kind was handed over.
class NPCQuest : public platform::Component,
                 public IInteractable,
                 public InteractionKindOf<InteractionKind::Npc> {
public:
    platform::Ref<platform::GameObject> robotUI;  // first quest window
    platform::Ref<platform::GameObject> otherUI;  // second quest window
    std::vector<platform::Ref<Item1>> itemsNeededQuest;
    platform::Ref<Inventory1> inventoryItemsNeeded;    // shows the needed items
    platform::Ref<Inventory1> inventoryItemsReceived;  // takes the handed-over items
    platform::Ref<platform::Transform> interactingPlayer;
    bool isInteracting = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

    // Opens both windows and blocks the interacting player's movement.
    void Interact(platform::GameObject& go) override;
    void StopInteracting();
    void OpenResourcesMenu();
    // Logs whether every needed kind is among the received items; amounts are not compared.
    void CheckGivenItems();
    // Hears the first mining of each resource kind; the quest asks nothing of it yet.
    void NewResourceMined();
};
