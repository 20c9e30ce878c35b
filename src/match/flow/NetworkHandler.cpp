/*
 * Handles two network callbacks: a disconnect is logged with its cause and then loads the menu
 * scene, while a refused request becomes a warning notice and leaves the scene alone.
 */
#include "match/flow/NetworkHandler.h"

#include <string>

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"
#include "ui/toasts/GameNotice.h"

using namespace platform;

void NetworkHandler::OnDisconnected(net::DisconnectCause cause) {
    Debug::LogWarning(std::string("Disconnected from the multiplayer server: ").append(net::DisconnectCauseName(cause)));
    world().GetService<net::NetworkClient>().LoadLevel(kMenuScene);
}

// The error code is ignored; the player sees the server's message text.
void NetworkHandler::OnRequestRefused(net::ErrorCode, const std::string& message) {
    GameNotice::Show(AlertTypeEnum::WARNING, "The multiplayer server refused a request: " + message);
}
