#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/server/LobbyDirectory.h"

namespace platform::net {

// A game host as the directory knows it: where clients reach it and how full it is.
struct HostRecord {
    std::string id;
    std::string address;
    uint16_t port = 0;
    int players = 0;
    int rooms = 0;
    int capacity = 0;  // the connections it takes; 0 when it did not say
    bool Full() const { return capacity > 0 && players >= capacity; }
};

// A room as the directory knows it: its listing and the game host that holds it.
struct DirectoryRoom {
    RoomListing listing;
    std::string host;
};

// The directory of game hosts and their rooms that lobby hosts match players with. Game hosts keep
// their records alive with Announce; a host that stops announcing leaves the directory, its rooms
// with it, within a few seconds. Each host (thread) uses its own instance or a shared thread-safe one.
class RoomDirectory {
public:
    virtual ~RoomDirectory() = default;

    // ---- game hosts ----
    // Registers the host, or keeps it alive with its current load; call about once a second.
    virtual void Announce(const HostRecord& host) = 0;
    virtual void Withdraw(const std::string& hostId) = 0;
    // Claims a room name for a host. False when another host holds or claimed it.
    virtual bool Reserve(const std::string& room, const std::string& hostId) = 0;
    virtual void Publish(const std::string& hostId, const RoomListing& listing) = 0;
    virtual void Remove(const std::string& room) = 0;

    // ---- lobby hosts ----
    virtual std::vector<HostRecord> Hosts() = 0;
    virtual std::vector<DirectoryRoom> Rooms() = 0;
    // The host that holds or claimed the room, if any.
    virtual std::optional<std::string> HostOf(const std::string& room) = 0;
};

// The directory of one process: every host of the process shares it.
class InMemoryRoomDirectory : public RoomDirectory {
public:
    void Announce(const HostRecord& host) override;
    void Withdraw(const std::string& hostId) override;
    bool Reserve(const std::string& room, const std::string& hostId) override;
    void Publish(const std::string& hostId, const RoomListing& listing) override;
    void Remove(const std::string& room) override;
    std::vector<HostRecord> Hosts() override;
    std::vector<DirectoryRoom> Rooms() override;
    std::optional<std::string> HostOf(const std::string& room) override;

private:
    struct Entry {
        DirectoryRoom room;  // a claimed room not created yet has an empty listing name
        std::chrono::steady_clock::time_point claimed;
    };
    std::mutex mutex_;
    std::map<std::string, HostRecord> hosts_;
    std::map<std::string, Entry> rooms_;
};

}  // namespace platform::net
