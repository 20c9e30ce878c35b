#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Text;
}

// Shows the Google user name of this run's sign-in, or nothing.
class FindPlayerName : public platform::Component {
public:
    platform::Ref<platform::Text> playerNameText;

    void Start() override;
};
