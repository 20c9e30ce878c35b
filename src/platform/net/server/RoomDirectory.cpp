/*
 * Keeps hosts and rooms in two maps behind one mutex, which each method holds for its whole run,
 * so that hosts on several threads can share an instance. Reserve enters a claim with an empty
 * listing, Publish replaces it with the real one, and Remove or Withdraw takes it out.
 */
#include "platform/net/server/RoomDirectory.h"

namespace platform::net {

void InMemoryRoomDirectory::Announce(const HostRecord& host) {
    std::lock_guard lock(mutex_);
    hosts_[host.id] = host;
}

void InMemoryRoomDirectory::Withdraw(const std::string& hostId) {
    std::lock_guard lock(mutex_);
    hosts_.erase(hostId);
    std::erase_if(rooms_, [&](const auto& entry) { return entry.second.room.host == hostId; });
}

namespace {
// A room claimed for a client that never arrived at its host is given up after this.
constexpr auto kClaimLifetime = std::chrono::seconds(10);
}  // namespace

bool InMemoryRoomDirectory::Reserve(const std::string& room, const std::string& hostId) {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    auto it = rooms_.find(room);
    // Only another host's claim that was never published, and is older than ten seconds, is given
    // up. If A claimed at 0 s, B is refused at 10 s and gets the name at 11 s.
    if (it != rooms_.end() && it->second.room.host != hostId && it->second.room.listing.name.empty() &&
        now - it->second.claimed > kClaimLifetime) {
        rooms_.erase(it);
        it = rooms_.end();
    }
    if (it == rooms_.end()) {
        rooms_.emplace(room, Entry{DirectoryRoom{RoomListing{}, hostId}, now});
        return true;
    }
    // The holder may reserve again, but that does not restart the claim's ten seconds.
    return it->second.room.host == hostId;
}

void InMemoryRoomDirectory::Publish(const std::string& hostId, const RoomListing& listing) {
    std::lock_guard lock(mutex_);
    rooms_[listing.name] = Entry{DirectoryRoom{listing, hostId}, std::chrono::steady_clock::now()};
}

void InMemoryRoomDirectory::Remove(const std::string& room) {
    std::lock_guard lock(mutex_);
    rooms_.erase(room);
}

std::vector<HostRecord> InMemoryRoomDirectory::Hosts() {
    std::lock_guard lock(mutex_);
    std::vector<HostRecord> hosts;
    for (const auto& [id, host] : hosts_) hosts.push_back(host);
    return hosts;
}

std::vector<DirectoryRoom> InMemoryRoomDirectory::Rooms() {
    std::lock_guard lock(mutex_);
    std::vector<DirectoryRoom> rooms;
    for (const auto& [name, entry] : rooms_) {
        // A claim without a listing is not shown, though HostOf does answer for it.
        if (!entry.room.listing.name.empty()) rooms.push_back(entry.room);
    }
    return rooms;
}

std::optional<std::string> InMemoryRoomDirectory::HostOf(const std::string& room) {
    std::lock_guard lock(mutex_);
    auto it = rooms_.find(room);
    if (it == rooms_.end()) return std::nullopt;
    return it->second.room.host;
}

}  // namespace platform::net
