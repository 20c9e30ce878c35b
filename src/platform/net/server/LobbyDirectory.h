#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/net/protocol/Messages.h"

namespace platform::net {

// What a room tells the directory about itself. The directory only needs this summary, never the
// room, so rooms may live in other processes behind a directory service.
struct RoomListing {
    std::string name;
    std::string lobby;
    int playerCount = 0;
    int maxPlayers = 0;
    bool open = true;
    bool visible = true;
    uint64_t order = 0;  // creation order, for stable lists

    bool Full() const { return maxPlayers > 0 && playerCount >= maxPlayers; }
    bool Listed() const { return open && visible && !Full(); }
};

// Lobbies, their members and the rooms they list. Members get the whole list when they join and
// afterwards only the entries that changed, gathered until Flush.
class LobbyDirectory {
public:
    using Sender = std::function<void(ConnectionId, const SharedBytes&)>;

    // Joins `lobby` (leaving any other) and queues the full list for this member.
    void Join(ConnectionId member, const std::string& lobby);
    void Leave(ConnectionId member);
    bool IsMember(ConnectionId member) const { return lobbyOf_.count(member) != 0; }

    // A room appeared or changed; lobby members hear of it when its listed state or numbers changed.
    void Publish(const RoomListing& listing);
    void Remove(const std::string& roomName);

    // The room's last published listing, if it has one.
    const RoomListing* Find(const std::string& roomName) const {
        auto it = rooms_.find(roomName);
        return it == rooms_.end() ? nullptr : &it->second;
    }
    // Rooms that join random may pick in `lobby`: listed ones, in creation order.
    std::vector<std::string> Candidates(const std::string& lobby) const;

    // Sends what was gathered since the last flush.
    void Flush(const Sender& send);

private:
    struct Lobby {
        std::set<ConnectionId> members;
        std::vector<msg::RoomListEntry> changes;
    };
    void Changed(const std::string& lobby, const msg::RoomListEntry& entry);

    std::map<std::string, Lobby> lobbies_;
    std::map<ConnectionId, std::string> lobbyOf_;
    std::map<std::string, RoomListing> rooms_;  // by room name
    std::vector<std::pair<ConnectionId, std::string>> fullListsDue_;
};

}  // namespace platform::net
