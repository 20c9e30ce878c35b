#include "match/flow/LoadingMap.h"

#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"

void LoadingMap::OnReadyForMatchmaking() {
    platform::Debug::Log("Connected to the multiplayer server; looking for a room.");
    Network().JoinRandomRoom();
}

void LoadingMap::OnJoinRandomFailed(platform::net::ErrorCode, const std::string&) {
    // No open room: the service names a new one, with its default options (open, listed, no limit).
    Network().CreateRoom();
}

void LoadingMap::OnRoomJoined() { Network().LoadLevel(kGameScene); }
