#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

// The gun data on every gun template and on each gun model held in a character's hand. All values are
// authored on the template.
class GunID : public platform::Component {
public:
    int ID = 0;                // the gun's number; the hand model is matched by it
    float attackRange = 0.0f;  // reach of its shot ray
    int gunDMG = 0;            // damage per hit, before the shooter's damage factor
    std::shared_ptr<platform::AudioClip> shotSound;
};
