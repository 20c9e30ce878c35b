#pragma once

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/net/client/NetworkView.h"

class ThirdPersonControllerV2;

// Feeds the character's animator from its movement component, on the owner's copy only (remote
// copies get their animator parameters from the network).
class TPCAnimator : public platform::Component {
public:
    platform::Ref<platform::Animator> CharacterAnimator;
    platform::Ref<ThirdPersonControllerV2> tpc;
    platform::Ref<platform::net::NetworkView> view;

    static constexpr float kMotionSpeed = 1.2f;

    void Awake() override;
    void Update() override;

private:
    void UpdateAnimations();
};
