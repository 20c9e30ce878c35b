#pragma once

#include "platform/core/Component.h"
#include "platform/ui/UiEvent.h"

// Hands an animation event on to the listeners authored on `myEvent`.
class AnimationFinished : public platform::Component {
public:
    platform::UiEvent<> myEvent;

    void Awake() override;
    // Bound to an animation event by name.
    void OnAnimationFinished();
};
