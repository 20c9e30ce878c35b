/*
 * Applies room updates one entry at a time: a removed room loses its cache entry and its row,
 * while any other room is added or refreshed. Rows are matched to rooms by the name held in their
 * JoinServer, so that name serves both as the key for finding a row and as the room its button
 * joins. The cache is emptied on joining or leaving the lobby and on a disconnect.
 */
#include "match/lobby/RoomListCatchingExample.h"

#include <algorithm>

#include "match/lobby/JoinServer.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/ui/Graphic.h"

using namespace platform;

namespace {

// "abc : 2 / 4"
std::string RowCaption(const net::RoomInfo& room) {
    return std::string(room.name)
        .append(" : ")
        .append(std::to_string(room.playerCount))
        .append(" / ")
        .append(std::to_string(room.maxPlayers));
}

}  // namespace

RoomListCatchingExample::RoomListCatchingExample() {
    RegisterMethod("JoinLobby", &RoomListCatchingExample::JoinLobby);
}

void RoomListCatchingExample::JoinLobby() { Network().JoinLobby(customLobby); }

void RoomListCatchingExample::OnLobbyJoined() { cachedRoomList.clear(); }
void RoomListCatchingExample::OnLobbyLeft() { cachedRoomList.clear(); }
void RoomListCatchingExample::OnDisconnected(net::DisconnectCause) { cachedRoomList.clear(); }

void RoomListCatchingExample::OnRoomListChanged(const std::vector<net::RoomInfo>& rooms) {
    UpdateCachedRoomList(rooms);
}

// Rooms that the update does not mention keep their entries and rows; only an entry marked as
// removed takes one away.
void RoomListCatchingExample::UpdateCachedRoomList(const std::vector<net::RoomInfo>& roomList) {
    for (const net::RoomInfo& room : roomList) {
        if (room.removed) {
            RemoveRoom(room.name);
        } else {
            ListRoom(room);
        }
    }
}

void RoomListCatchingExample::RemoveRoom(const std::string& name) {
    cachedRoomList.erase(name);
    if (GameObject* row = FindRow(name)) {
        // The row leaves the list at once although its object lives on for the delay. A room of
        // the same name listed in that time therefore gets a new row instead of one about to be
        // destroyed.
        std::erase_if(roomListGO, [row](const Ref<GameObject>& r) { return r.Get() == row; });
        world().Destroy(row, kRowRemovalDelay);
    }
    Debug::Log("Room removed: " + name);
}

void RoomListCatchingExample::ListRoom(const net::RoomInfo& room) {
    cachedRoomList[room.name] = room;
    const std::string caption = RowCaption(room);
    GameObject* row = FindRow(room.name);
    if (!row) {
        GameObject* content = contentGO.Get();
        // Without a content object the row is made with no parent.
        row = world().Instantiate(roomListButton, glm::vec3(0.0f), glm::quat(1, 0, 0, 0),
                                  content ? &content->transform() : nullptr);
        if (!row) {
            Debug::LogError("The room list has no row template '" + roomListButton + "'; room '" + room.name +
                            "' is not shown.");
            return;
        }
        roomListGO.emplace_back(row);
        Debug::Log("New room: " + room.name);
    }
    // The row's first label carries the caption until its join component writes its own text.
    if (Text* label = row->GetComponentInChildren<Text>(true)) label->text = caption;
    // SetPlayersInfo gives the row the name that FindRow compares, so this step lets the next
    // update of the room reuse the row.
    if (JoinServer* join = row->GetComponentInChildren<JoinServer>(true)) {
        join->SetPlayersInfo(room.name, room.playerCount, room.maxPlayers);
    } else {
        Debug::LogError("The room list row of '" + room.name + "' has no join button.");
    }
}

// Reads the names from the rows themselves, with no separate index to keep in step. Entries whose
// object is gone or has no JoinServer are passed over, and the first match wins.
GameObject* RoomListCatchingExample::FindRow(const std::string& name) const {
    for (const Ref<GameObject>& ref : roomListGO) {
        GameObject* row = ref.Get();
        if (!row) continue;
        const JoinServer* join = row->GetComponentInChildren<JoinServer>(true);
        if (join && join->text == name) return row;
    }
    return nullptr;
}
