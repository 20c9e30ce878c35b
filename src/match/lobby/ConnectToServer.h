#pragma once

#include "platform/core/Component.h"

// Connects to the multiplayer service with the stored settings before its first frame, nothing more;
// a quick-join component in the same scene takes over once matchmaking is ready.
class ConnectToServer : public platform::Component {
public:
    void Start() override;
};
