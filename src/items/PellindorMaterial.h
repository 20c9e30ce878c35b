/*
 * Declares an interactable component that carries its own recipe lines and pickup settings instead
 * of deriving from Item1, so a lookup of Item1 does not match it.
 */
#pragma once

#include <vector>

#include "items/IInteractable.h"
#include "platform/core/Component.h"

// A minimal pickup: using it only hides it on this client.
class PellindorMaterial : public platform::Component, public IInteractable {
public:
    struct Recipe {
        platform::Ref<PellindorMaterial> material;
        int amount = 0;
    };

    std::vector<Recipe> recipe;
    int amount = 1;
    int maxAmountStack = 0;
    bool canBePicked = true;
    bool canBeDropped = true;
    bool canGoInInventory = true;
    bool canBeStacked = true;
    bool canBeTakenFromInventory = true;

    void Interact(platform::GameObject& go) override;
};
