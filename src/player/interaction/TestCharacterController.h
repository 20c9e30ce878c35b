#pragma once

#include <vector>

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/net/client/NetworkView.h"
#include "waves/shops/GunID.h"

class ThirdPersonControllerV2;

// The character's interaction and equipment component, on a child of the character. This holds the
// equipment state the movement component reads and the remote calls write: the guns in hand, the
// damage factor and the boost buttons.
class TestCharacterController : public platform::Component {
public:
    platform::Ref<ThirdPersonControllerV2> mainController;
    platform::Ref<platform::net::NetworkView> view;
    bool isAI = false;  // the component serves a companion robot
    platform::Ref<platform::Animator> animator;

    // The gun models in the hand, in the same order on every client: shot remote calls carry indexes
    // into this list. They sit outside this component's object, which is inactive on remote copies.
    std::vector<platform::Ref<GunID>> gunsInHandle;
    bool hasItemHandle = false;  // the hand slot's item is shown in the hand
    bool hasGunWindows = false;  // the selected hotbar slot's gun is shown in the hand
    int extraDamage = 1;         // factor on this character's gun damage; 2 with the sword power-up

    platform::Ref<platform::GameObject> useSwordButton;
    platform::Ref<platform::GameObject> useShieldButton;

    // Whether a gun is held. The hotbar's gun answers at once; otherwise the hand slot decides and the
    // animator learns the answer.
    bool HasGun();
};
