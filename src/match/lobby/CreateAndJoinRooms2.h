#pragma once

#include <string>

#include "platform/core/Object.h"
#include "platform/net/client/NetworkedComponent.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

// The custom-match screen's room buttons: create a room by name (at most four players, optionally
// left out of room lists) or join one by name; once in a room, load the game scene.
class CreateAndJoinRooms2 : public platform::net::NetworkedComponent {
public:
    static constexpr int kMaxPlayers = 4;

    CreateAndJoinRooms2();

    platform::Ref<platform::InputField> createInput;  // name of the room to create
    platform::Ref<platform::InputField> joinInput;    // name of the room to join
    platform::Ref<platform::Button> btn;              // the create button
    std::string sceneName;                            // the game scene loaded after joining
    platform::Ref<platform::Toggle> toggle;           // on: the room is left out of room lists

    void RoomCreate();
    void JoinRoom();

    void OnRoomJoined() override;
    void OnCreateRoomFailed(platform::net::ErrorCode code, const std::string& message) override;
    void OnJoinRoomFailed(platform::net::ErrorCode code, const std::string& message) override;

private:
    void GiveBackTheScreen();
};
