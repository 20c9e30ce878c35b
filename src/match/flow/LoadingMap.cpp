#include "match/flow/LoadingMap.h"

#include "match/upgrades/UpgradesManager.h"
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

void LoadingMap::Start() {
    // As the custom-match screen does: the level is reloaded and the upgrades rebuilt from it.
    if (UpgradesManager* upgrades = UpgradesManager::Instance()) upgrades->ApplyAllUpgrades();
}

void LoadingMap::OnRoomJoined() {
    // The bought upgrades count in this match: the character reads them when it spawns.
    if (UpgradesManager* upgrades = UpgradesManager::Instance()) upgrades->ApplyKnownUpgrades();
    Network().LoadLevel(kGameScene);
}
