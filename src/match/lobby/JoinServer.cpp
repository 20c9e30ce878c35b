/*
 * SetPlayersInfo stores the room name that JoinRoom later sends, even when the row has no label to
 * fill. Two players of four in room "abc" read "2/4: abc".
 */
#include "match/lobby/JoinServer.h"

#include "platform/net/client/NetworkClient.h"

JoinServer::JoinServer() { RegisterMethod("JoinRoom", &JoinServer::JoinRoom); }

void JoinServer::JoinRoom() { Network().JoinRoom(text); }

void JoinServer::SetPlayersInfo(const std::string& roomName, int players, int maxPlayers) {
    text = roomName;
    if (platform::Text* label = playersInfoText.Get()) {
        label->text = std::to_string(players)
                          .append("/")
                          .append(std::to_string(maxPlayers))
                          .append(": ")
                          .append(roomName);
    }
}
