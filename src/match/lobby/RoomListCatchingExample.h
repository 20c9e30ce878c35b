#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/net/client/NetworkedComponent.h"

// The custom lobby's room list: one row per listed room, in the order the rooms were first listed,
// each row a join button. Rows of rooms that leave the list go half a second later.
class RoomListCatchingExample : public platform::net::NetworkedComponent {
public:
    static constexpr const char* kCustomLobby = "customLobby";
    static constexpr float kRowRemovalDelay = 0.5f;

    RoomListCatchingExample();

    const std::string customLobby = kCustomLobby;                   // a named lobby of the default kind
    std::map<std::string, platform::net::RoomInfo> cachedRoomList;  // rooms listed since the lobby was joined
    std::string roomListButton;  // template of one row: a JoinServer and at least one text label
    platform::Ref<platform::GameObject> contentGO;  // the scroll view's content; rows go under it
    std::vector<platform::Ref<platform::GameObject>> roomListGO;  // rows made, in order

    void JoinLobby();
    void UpdateCachedRoomList(const std::vector<platform::net::RoomInfo>& roomList);

    void OnLobbyJoined() override;
    void OnLobbyLeft() override;
    void OnDisconnected(platform::net::DisconnectCause cause) override;
    void OnRoomListChanged(const std::vector<platform::net::RoomInfo>& rooms) override;

private:
    void RemoveRoom(const std::string& name);
    void ListRoom(const platform::net::RoomInfo& room);
    platform::GameObject* FindRow(const std::string& name) const;
};
