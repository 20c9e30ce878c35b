#pragma once

#include <string>

#include "platform/net/client/NetworkedComponent.h"

// Every disconnect, whatever its cause (the game-over road and the exit button included), leads back
// to the main menu; a request the server refused is told to the player as a notice.
class NetworkHandler : public platform::net::NetworkedComponent {
public:
    static constexpr const char* kMenuScene = "MenuMain";

    void OnDisconnected(platform::net::DisconnectCause cause) override;
    void OnRequestRefused(platform::net::ErrorCode code, const std::string& message) override;
};
