/*
 * Logs the cause as a warning, then loads the menu scene through the network client, with no
 * branch on the cause.
 */
#include "match/flow/NetworkHandler.h"

#include <string>

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"

using namespace platform;

void NetworkHandler::OnDisconnected(net::DisconnectCause cause) {
    Debug::LogWarning(std::string("Disconnected from the multiplayer server: ").append(net::DisconnectCauseName(cause)));
    world().GetService<net::NetworkClient>().LoadLevel(kMenuScene);
}
