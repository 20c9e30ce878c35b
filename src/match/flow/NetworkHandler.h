#pragma once

#include "platform/net/client/NetworkedComponent.h"

// Every disconnect, whatever its cause (the game-over road and the exit button included), leads back
// to the main menu.
class NetworkHandler : public platform::net::NetworkedComponent {
public:
    static constexpr const char* kMenuScene = "MenuMain";

    void OnDisconnected(platform::net::DisconnectCause cause) override;
};
