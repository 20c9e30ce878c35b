#pragma once

#include <string>

#include "platform/core/PerWorld.h"
#include "platform/net/client/NetworkedComponent.h"

// Kept for the whole run: notes when the last player of a room disconnects. The room last joined and
// its player count at that moment are written by the room screen when it joins.
class DisconnectToServer : public platform::net::NetworkedComponent {
public:
    static platform::PerWorld<std::string> deleteNameRoom;
    static platform::PerWorld<int> nbrjoueur;

    void Start() override;
    void OnDisconnected(platform::net::DisconnectCause cause) override;
};
