#pragma once

#include <vector>

#include "items/Inventory1.h"
#include "items/Item1.h"
#include "platform/core/GameObject.h"
#include "player/interaction/InteractionKinds.h"

// A placed building: using it opens its own inventory canvas with its menus for that player, whose
// movement is blocked until Escape or the close button. Storage buildings take the robot's loads.
class Building : public Item1, public InteractionKindOf<InteractionKind::Building> {
public:
    enum class BuildingType { storage = 0, other = 1 };

    platform::Ref<platform::GameObject> inventoryCanvas;
    platform::Ref<platform::Transform> interactingPlayer;  // the player using it, or empty
    bool interacting = false;
    platform::Ref<Inventory1> inventory;  // the first slot inventory on the canvas, found at start
    bool needsEnergy = false;
    bool needsWorker = false;
    bool isUpgrade = false;  // made by upgrading another building
    std::vector<platform::Ref<platform::GameObject>> nonUpgradeMenus;
    platform::Ref<platform::GameObject> upgradeMenu;
    BuildingType buildingType = BuildingType::other;

    void Awake() override;
    void Start() override;
    void Update() override;
    // Opens the building for the player whose interaction object is `go`.
    void Interact(platform::GameObject& go) override;
    void CloseInventory();
    // The hotbar of the player using the building, or nullptr.
    Inventory1* UserInventory() const;
    void Upgrade();
    void GoBack();

private:
    void Close(bool hideDescription);
    void ShowMenus(bool show);
};
