/*
 * Keeps its object across scene loads from Start on, and logs a line at a disconnect when the
 * shared player count is exactly one.
 */
#include "match/lobby/DisconnectToServer.h"

#include "platform/core/World.h"
#include "platform/log/Log.h"

platform::PerWorld<std::string> DisconnectToServer::deleteNameRoom;
platform::PerWorld<int> DisconnectToServer::nbrjoueur;

void DisconnectToServer::Start() { world().DontDestroyOnLoad(&gameObject()); }

void DisconnectToServer::OnDisconnected(platform::net::DisconnectCause) {
    if (*nbrjoueur == 1) platform::Debug::Log("Last Player and Delete");
}
