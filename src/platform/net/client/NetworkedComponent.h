#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/net/client/Player.h"
#include "platform/net/protocol/Types.h"

namespace platform::net {

class NetworkClient;

// Base of components that hear the multiplayer service. While the component is enabled on an
// active object, the World's network client calls these on the main thread during network dispatch.
class NetworkedComponent : public Component {
public:
    virtual void OnConnected() {}
    // Connected and free to use lobbies and rooms (after connecting and after leaving a room).
    virtual void OnReadyForMatchmaking() {}
    virtual void OnLobbyJoined() {}
    virtual void OnLobbyLeft() {}
    // Only the rooms that changed since the last call; all listed rooms right after a lobby join.
    virtual void OnRoomListChanged(const std::vector<RoomInfo>& /*rooms*/) {}
    // Only on the client that created the room, just before OnRoomJoined.
    virtual void OnRoomCreated() {}
    virtual void OnRoomJoined() {}
    virtual void OnRoomLeft() {}
    virtual void OnCreateRoomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRoomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRandomFailed(ErrorCode /*code*/, const std::string& /*message*/) {}
    virtual void OnPlayerJoined(const Player& /*player*/) {}
    virtual void OnPlayerLeft(const Player& /*player*/) {}
    virtual void OnPlayerPropertiesChanged(const Player& /*player*/) {}
    virtual void OnMasterChanged(const Player& /*newMaster*/) {}
    virtual void OnDisconnected(DisconnectCause /*cause*/) {}
    // The server dropped a request of this client (the client has logged it): it did not happen.
    virtual void OnRequestRefused(ErrorCode /*code*/, const std::string& /*message*/) {}
    // This client's network instantiation of `viewId` reached the room, which keeps it for everyone.
    virtual void OnInstantiationAccepted(int /*viewId*/) {}
    // The room refused this client's network instantiation of `viewId`: the local copy is gone already
    // (destroyed at the end of this frame, out of the client's views now). Comes after OnRequestRefused.
    virtual void OnInstantiationRefused(int /*viewId*/, ErrorCode /*code*/, const std::string& /*message*/) {}

protected:
    NetworkClient& Network() const;
};

}  // namespace platform::net
