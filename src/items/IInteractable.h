#pragma once

namespace platform {
class GameObject;
}

// The one thing a player, a turret or a robot does to the world: use an object. `go` is the
// interacting object (the one carrying the interaction component, or a turret).
class IInteractable {
public:
    virtual ~IInteractable() = default;
    virtual void Interact(platform::GameObject& go) = 0;
};
