#pragma once

#include <memory>
#include <string>
#include <vector>

#include "items/IInteractable.h"
#include "platform/core/Object.h"
#include "platform/net/client/NetworkView.h"
#include "platform/net/client/NetworkedComponent.h"
#include "platform/render/Outline.h"
#include "platform/ui/Graphic.h"

// The item record on every object that can be picked up, carried, crafted, smelted or placed. Items of
// one kind share an `id`; inventories stack, count and look items up by it. Resources, buildings and
// enemies derive from it (derived steps call the base Awake and Start first).
class Inventory1;

class Item1 : public platform::net::NetworkedComponent, public IInteractable {
public:
    // One material line of a recipe: the material's template (or any item with its id) and units.
    struct Recipe {
        platform::Ref<Item1> material;
        int amount = 0;
    };

    std::string id;
    std::shared_ptr<platform::Sprite> icon;
    std::vector<Recipe> recipe;
    float craftingTime = 10.0f;
    platform::Ref<Item1> byProduct;
    std::vector<Recipe> upgradeRecipe;
    std::vector<std::shared_ptr<platform::Sprite>> upgradeIcon;  // a tool's icon per level
    platform::Ref<platform::net::NetworkView> view;
    int amount = 1;  // units one pickup adds when the item stacks
    bool canBePicked = true;
    bool canBeDropped = true;
    bool canGoInInventory = true;
    bool canBeStacked = true;
    int maxAmountStack = 1;  // capacity of a slot holding this item
    bool canBeTakenFromInventory = true;
    std::string itemName = "Object name";
    std::string itemDescription = "This is an item description";
    platform::Ref<platform::Outline> outlineEffect;

    void Awake() override;
    void Start() override;
    // Picks the item up into the interactor's hotbar and hides it (on every client when it has a view).
    // A network-instantiated item is carried as a local copy and leaves the room.
    void Interact(platform::GameObject& go) override;

    // Sends "UpdateGO" with `enable` to every client.
    void EnableGO(bool enable);
    // Receiver of "UpdateGO": shows or hides this object on this client; hidden, a network-instantiated
    // item of this client leaves the room.
    void UpdateGO(bool enable);

    // Units that one pickup of this item brings: its `amount` when it stacks, else one.
    int UnitsPerPickup() const { return canBeStacked ? amount : 1; }

private:
    void TakeFromTheRoom(Inventory1& inventory);
};
