/*
 * Makes one connection request from Start and handles no outcome itself.
 */
#include "match/lobby/ConnectToServer.h"

#include "platform/core/World.h"
#include "platform/net/client/NetworkClient.h"

void ConnectToServer::Start() { world().GetService<platform::net::NetworkClient>().ConnectUsingSettings(); }
