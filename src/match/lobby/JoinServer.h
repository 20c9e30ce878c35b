#pragma once

#include <string>

#include "platform/core/Object.h"
#include "platform/net/client/NetworkedComponent.h"
#include "platform/ui/Graphic.h"

// One row of the custom lobby's room list: its button joins the row's room.
class JoinServer : public platform::net::NetworkedComponent {
public:
    JoinServer();

    std::string text;                               // the room name of this row
    platform::Ref<platform::Text> playersInfoText;  // "players/max: name"

    void JoinRoom();
    void SetPlayersInfo(const std::string& roomName, int players, int maxPlayers);
};
