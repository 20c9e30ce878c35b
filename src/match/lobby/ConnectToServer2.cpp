/*
 * Start launches a coroutine that waits and then either loads the scene at once or begins
 * connecting. In the second case the callbacks carry on: readiness for matchmaking leads to the
 * lobby join, and the lobby join to StartLevel.
 */
#include "match/lobby/ConnectToServer2.h"

#include "platform/async/Owned.h"
#include "platform/core/World.h"
#include "platform/net/client/NetworkClient.h"

using namespace platform;

void ConnectToServer2::Start() {
    FireAndForget(StartAsOwner(*this, [this] { return WaitAndConnect(); }));
}

Task<void> ConnectToServer2::WaitAndConnect() {
    co_await world().DelaySeconds(duration);
    net::NetworkClient& network = Network();
    // Already connected (back from the lobby screen): straight on, no lobby is joined.
    if (network.IsConnected()) {
        StartLevel();
        co_return;
    }
    network.ConnectUsingSettings();
}

void ConnectToServer2::OnReadyForMatchmaking() { Network().JoinLobby(); }

void ConnectToServer2::OnLobbyJoined() { StartLevel(); }

void ConnectToServer2::StartLevel() { Network().LoadLevel(sceneName); }
