// The room server core as one host of several: the lobby host's matchmaking through the directory of
// game hosts, and a game host's record in it.
#include "platform/net/server/RoomServer.h"

#include <chrono>

namespace platform::net {

namespace {
constexpr double kLobbySyncSeconds = 0.1;  // how stale a lobby's lists and host loads may be
constexpr double kAnnounceSeconds = 1.0;   // a game host's heartbeat
}  // namespace

void RoomServer::SetAddress(const std::string& address, uint16_t port) {
    address_ = address;
    port_ = port;
    if (config_.role == ServerRole::Game) Announce();
}

void RoomServer::Publish(const Room& room) {
    if (config_.role == ServerRole::Game) {
        config_.directory->Publish(config_.hostId, room.Listing());
        Announce();  // the lobbies place new rooms by load: they hear of it at once
    } else {
        directory_.Publish(room.Listing());
    }
}

void RoomServer::Tick() {
    if (config_.role == ServerRole::Whole) return;
    const double now = Now();
    if (now < nextTick_) return;
    if (config_.role == ServerRole::Lobby) {
        nextTick_ = now + kLobbySyncSeconds;
        SyncFromDirectory();
    } else {
        nextTick_ = now + kAnnounceSeconds;
        Announce();
    }
}

void RoomServer::Announce() {
    int players = 0;
    for (const auto& [name, room] : rooms_) players += static_cast<int>(room->actors.size());
    config_.directory->Announce(HostRecord{config_.hostId, address_, port_, players, static_cast<int>(rooms_.size()),
                                           config_.limits.maxConnections});
}

void RoomServer::SyncFromDirectory() {
    std::set<std::string> seen;
    roomHosts_.clear();
    for (const DirectoryRoom& room : config_.directory->Rooms()) {
        seen.insert(room.listing.name);
        roomHosts_[room.listing.name] = room.host;
        directory_.Publish(room.listing);
    }
    for (const auto& name : syncedRooms_) {
        if (!seen.count(name)) directory_.Remove(name);
    }
    syncedRooms_ = std::move(seen);
    hosts_.clear();
    for (const HostRecord& host : config_.directory->Hosts()) hosts_[host.id] = host;
    directory_.Flush([this](ConnectionId to, const SharedBytes& b) { SendShared(to, b); });
    output_.EndOfBatch();
}

const HostRecord* RoomServer::PickHost() {
    if (hosts_.empty()) SyncFromDirectory();
    const HostRecord* best = nullptr;
    for (const auto& [id, host] : hosts_) {
        if (host.Full()) continue;
        if (!best || host.players < best->players || (host.players == best->players && host.rooms < best->rooms)) {
            best = &host;
        }
    }
    return best;
}

void RoomServer::MatchInLobby(Connection& c, msg::Operation operation, const std::string& room) {
    using msg::Operation;
    RoomDirectory& directory = *config_.directory;
    const HostRecord* host = nullptr;
    if (operation == Operation::CreateRoom) {
        host = PickHost();
        if (!host) return Fail(c, operation, ErrorCode::InvalidRequest, "No game host is available or has space.");
        // A name claimed for someone else is taken even when the same host would hold it.
        if (directory.HostOf(room) || !directory.Reserve(room, host->id)) {
            return Fail(c, operation, ErrorCode::RoomNameTaken, "A room named '" + room + "' exists.");
        }
        // Until the host's next heartbeat, the lobby counts what it sent there itself.
        HostRecord& counted = hosts_[host->id];
        ++counted.rooms;
        ++counted.players;
    } else {
        const auto holder = directory.HostOf(room);
        if (!holder) return Fail(c, operation, ErrorCode::RoomNotFound, "No room named '" + room + "'.");
        if (const RoomListing* listing = directory_.Find(room)) {
            if (!listing->open) return Fail(c, operation, ErrorCode::RoomClosed, "The room '" + room + "' is closed.");
            if (listing->Full()) return Fail(c, operation, ErrorCode::RoomFull, "The room '" + room + "' is full.");
        }
        auto it = hosts_.find(*holder);
        if (it == hosts_.end()) {
            SyncFromDirectory();
            it = hosts_.find(*holder);
        }
        if (it == hosts_.end()) return Fail(c, operation, ErrorCode::RoomNotFound, "No room named '" + room + "'.");
        host = &it->second;
        ++it->second.players;
    }
    log_.Info(Describe(c) + " goes to game host " + host->id + " for room '" + room + "'.");
    Send(c.id, msg::RoomHost{operation, room, host->address, host->port, c.lobby});
}

}  // namespace platform::net
