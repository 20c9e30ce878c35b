#pragma once

#include <string>

#include "platform/async/Task.h"
#include "platform/net/client/NetworkedComponent.h"

// The menu step before the lobby: waits a moment, connects when needed, joins the default lobby and
// then loads the lobby scene through the multiplayer service.
class ConnectToServer2 : public platform::net::NetworkedComponent {
public:
    std::string sceneName;  // the lobby scene
    int duration = 3;       // seconds before the first check

    void Start() override;
    void OnReadyForMatchmaking() override;
    void OnLobbyJoined() override;

    // Loads `sceneName`, holding network messages until it is active.
    void StartLevel();

private:
    platform::Task<void> WaitAndConnect();
};
