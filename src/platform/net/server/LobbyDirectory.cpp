/*
 * Tracks who is in which lobby and which rooms each lobby shows, and sends members the differences
 * in batches. Publish and Remove compare a room with its stored summary and queue an entry through
 * Changed; Join queues a full list instead. Nothing is sent until Flush, which delivers the queued
 * changes first and then the full lists.
 */
#include "platform/net/server/LobbyDirectory.h"

#include <algorithm>
#include <utility>

namespace platform::net {

namespace {
msg::RoomListEntry EntryOf(const RoomListing& listing, bool removed) {
    return msg::RoomListEntry{listing.name, listing.playerCount, listing.maxPlayers, removed};
}
}  // namespace

void LobbyDirectory::Join(ConnectionId member, const std::string& lobby) {
    // Leaving first keeps a member in one lobby at a time and drops a full list still queued for
    // the old one.
    Leave(member);
    lobbies_[lobby].members.insert(member);
    lobbyOf_[member] = lobby;
    fullListsDue_.emplace_back(member, lobby);
}

void LobbyDirectory::Leave(ConnectionId member) {
    auto it = lobbyOf_.find(member);
    if (it == lobbyOf_.end()) return;
    lobbies_[it->second].members.erase(member);
    lobbyOf_.erase(it);
    std::erase_if(fullListsDue_, [member](const auto& due) { return due.first == member; });
}

void LobbyDirectory::Publish(const RoomListing& listing) {
    auto it = rooms_.find(listing.name);
    if (it == rooms_.end()) {
        rooms_.emplace(listing.name, listing);
        if (listing.Listed()) Changed(listing.lobby, EntryOf(listing, false));
        return;
    }
    // Copied because the next line overwrites the stored listing, and the old state decides what
    // to announce.
    const RoomListing before = it->second;
    it->second = listing;
    if (listing.Listed()) {
        if (!before.Listed() || before.playerCount != listing.playerCount ||
            before.maxPlayers != listing.maxPlayers) {
            Changed(listing.lobby, EntryOf(listing, false));
        }
    } else if (before.Listed()) {
        // A room that fills up goes this way: with maxPlayers 4, going from 3 to 4 players makes
        // it unlisted, and members get a removed entry.
        Changed(listing.lobby, EntryOf(listing, true));
    }
}

void LobbyDirectory::Remove(const std::string& roomName) {
    auto it = rooms_.find(roomName);
    if (it == rooms_.end()) return;
    // A room that was not listed vanishes silently, as members were already told or never saw it.
    if (it->second.Listed()) Changed(it->second.lobby, EntryOf(it->second, true));
    rooms_.erase(it);
}

std::vector<std::string> LobbyDirectory::Candidates(const std::string& lobby) const {
    std::vector<const RoomListing*> found;
    for (const auto& [name, listing] : rooms_) {
        if (listing.lobby == lobby && listing.Listed()) found.push_back(&listing);
    }
    // rooms_ is sorted by name, so creation order has to be restored.
    std::sort(found.begin(), found.end(), [](const auto* a, const auto* b) { return a->order < b->order; });
    std::vector<std::string> names;
    for (const auto* listing : found) names.push_back(listing->name);
    return names;
}

void LobbyDirectory::Changed(const std::string& lobby, const msg::RoomListEntry& entry) {
    auto it = lobbies_.find(lobby);
    // With nobody in the lobby the change can be dropped: whoever joins later gets a full list
    // built from rooms_.
    if (it == lobbies_.end() || it->second.members.empty()) return;
    auto& changes = it->second.changes;
    // One entry per room per flush: the latest state wins.
    auto same =
        std::find_if(changes.begin(), changes.end(), [&](const auto& e) { return e.name == entry.name; });
    if (same != changes.end()) changes.erase(same);
    changes.push_back(entry);
}

void LobbyDirectory::Flush(const Sender& send) {
    for (auto& [lobby, state] : lobbies_) {
        if (state.changes.empty()) continue;
        msg::RoomList list;
        list.rooms = std::move(state.changes);
        state.changes.clear();
        // Encoded once per lobby and shared by all its receivers.
        auto bytes = std::make_shared<const Bytes>(msg::Encode(msg::ServerMessage(std::move(list))));
        for (ConnectionId member : state.members) {
            // A member whose full list is still due gets the changes inside it.
            bool due = std::any_of(fullListsDue_.begin(), fullListsDue_.end(),
                                   [member](const auto& d) { return d.first == member; });
            if (!due) send(member, bytes);
        }
    }
    // The queue is emptied as it is taken, so each join yields one full list. Built from rooms_ at
    // this moment, it already includes the changes skipped above, and it is sent even when no room
    // is listed.
    for (const auto& [member, lobby] : std::exchange(fullListsDue_, {})) {
        msg::RoomList list;
        std::vector<const RoomListing*> listed;
        for (const auto& [name, listing] : rooms_) {
            if (listing.lobby == lobby && listing.Listed()) listed.push_back(&listing);
        }
        std::sort(listed.begin(), listed.end(),
                  [](const auto* a, const auto* b) { return a->order < b->order; });
        for (const auto* listing : listed) list.rooms.push_back(EntryOf(*listing, false));
        send(member, std::make_shared<const Bytes>(msg::Encode(msg::ServerMessage(std::move(list)))));
    }
}

}  // namespace platform::net
