#pragma once

#include "platform/core/Component.h"

// Holds the sound manager object for the settings button's authored events; it does nothing itself.
class ActiveHandlerEventButtonSetting : public platform::Component {
public:
    platform::Ref<platform::GameObject> SoundManagerGestion;
};
