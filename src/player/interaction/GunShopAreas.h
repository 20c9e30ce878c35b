#pragma once

class TestCharacterController;

// A gun rack or the gun box seen from the player: its trigger area is entered and left on the client
// that owns the player character. The rack and the box implement this.
class IGunShopArea {
public:
    virtual ~IGunShopArea() = default;
    virtual void ActivateWallGun(TestCharacterController& player) = 0;
    virtual void DeactivateWallGun(TestCharacterController& player) = 0;
};

// The gun box's request that a player be the one interacting with it (key R while aimed at it);
// `myViewID` is that player character's network view id.
class IGunBoxInteraction {
public:
    virtual ~IGunBoxInteraction() = default;
    virtual void RequestInteractingPlayer(int myViewID) = 0;
};
