#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class BasicBehaviourMobile;

// Base of the legacy kit's locomotion behaviours. The manager on the same object decides which
// behaviour runs and calls its hooks; a behaviour only overrides the hooks it needs.
class LocomotionBehaviour : public platform::Component {
public:
    // A behaviour that needs its own creation step calls this one first.
    void Awake() override;

    // Run by the manager while this behaviour is the one in charge, in this order of a frame's life:
    // every physics step, after every frame's updates, and once when an override takes over from it.
    virtual void LocalFixedUpdate() {}
    virtual void LocalLateUpdate() {}
    virtual void OnOverride() {}

    // The same for every behaviour of one class, different between classes, never 0 (0 means "no
    // behaviour" to the manager's lock).
    int GetBehaviourCode() const { return behaviourCode; }
    bool AllowSprint() const { return canSprint; }

protected:
    platform::Ref<BasicBehaviourMobile> behaviourManager;
    int behaviourCode = 0;
    bool canSprint = true;
    int speedFloat = 0;
};

// The code every behaviour of this dynamic class gets.
int BehaviourCodeOf(const LocomotionBehaviour& behaviour);
