#pragma once

class Inventory1;

// What items need of whoever picks them up: the character's interaction component (and the companion
// robot's, which is the same component) implements it. Pickups go into its hotbar, and after the hotbar
// changed the model in the hand is refreshed.
class IItemCarrier {
public:
    virtual ~IItemCarrier() = default;
    // The hotbar that pickups go into; nullptr when none is set.
    virtual Inventory1* CarriedInventory() const = 0;
    // Shows the right tool or gun in the hand (true: from the hotbar selection, false: the hand slot).
    virtual void AttachToolToCharacter(bool isMouseWheel) = 0;
};
