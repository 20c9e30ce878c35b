#include "match/lobby/CreateAndJoinRooms2.h"

#include "match/flow/FunkyLoaderController.h"
#include "match/lobby/DisconnectToServer.h"
#include "match/upgrades/UpgradesManager.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"

using namespace platform;

namespace {

void SetOverlayVisible(bool visible) {
    if (FunkyLoaderController* overlay = FunkyLoaderController::Instance())
        overlay->SetFunkyLoaderVisibility(visible);
}

}  // namespace

CreateAndJoinRooms2::CreateAndJoinRooms2() {
    RegisterMethod("RoomCreate", &CreateAndJoinRooms2::RoomCreate);
    RegisterMethod("JoinRoom", &CreateAndJoinRooms2::JoinRoom);
}

void CreateAndJoinRooms2::RoomCreate() {
    Button* button = btn.Get();
    InputField* input = createInput.Get();
    // The order matters: each reference is tested before it is used. A button that is already
    // disabled also ends the call, so a second press sends no further request while the first is
    // pending.
    if (!button || !button->interactable || !input || input->GetText().empty()) {
        Debug::Log("Not Use");
        return;
    }
    button->interactable = false;
    net::RoomOptions options;
    options.maxPlayers = kMaxPlayers;
    const Toggle* privateRoom = toggle.Get();
    // Without a toggle the room is listed; only a toggle that is on hides it.
    options.visible = !(privateRoom && privateRoom->GetIsOn());
    if (!Network().CreateRoom(input->GetText(), options)) {
        // Not even sent (no connection, or a room request under way): the button is usable again.
        button->interactable = true;
        return;
    }
    Debug::Log("Insert Rooms on BDD");
    SetOverlayVisible(true);
}

void CreateAndJoinRooms2::JoinRoom() {
    const InputField* input = joinInput.Get();
    // The overlay is not shown here but in OnRoomJoined, so a refused join has nothing to cover
    // the screen meanwhile.
    Network().JoinRoom(input ? input->GetText() : std::string());
}

void CreateAndJoinRooms2::OnRoomJoined() {
    if (net::NetworkRoom* room = Network().CurrentRoom()) {
        *DisconnectToServer::deleteNameRoom = room->Name();
        *DisconnectToServer::nbrjoueur = room->PlayerCount();
    }
    SetOverlayVisible(true);
    // A level bought in the character menu after this screen opened counts in this match too.
    if (UpgradesManager* upgrades = UpgradesManager::Instance()) upgrades->ApplyKnownUpgrades();
    Network().LoadLevel(sceneName);
    Debug::Log("Update Rooms on BDD Joined Room");
}

void CreateAndJoinRooms2::OnCreateRoomFailed(net::ErrorCode, const std::string& message) {
    Debug::LogWarning(std::string("The room could not be created: ").append(message));
    GiveBackTheScreen();
}

void CreateAndJoinRooms2::OnJoinRoomFailed(net::ErrorCode, const std::string& message) {
    Debug::LogWarning(std::string("The room could not be joined: ").append(message));
    GiveBackTheScreen();
}

void CreateAndJoinRooms2::GiveBackTheScreen() {
    // A refused request leaves the player on this screen: the overlay goes and the create button
    // works again.
    SetOverlayVisible(false);
    if (Button* button = btn.Get()) button->interactable = true;
}
