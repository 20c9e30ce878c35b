#pragma once

#include <chrono>
#include <set>
#include <string>

#include "platform/log/Log.h"
#include "platform/net/server/RoomDirectory.h"

struct redisContext;

namespace platform::net {

// The directory of a cluster, in Redis: each game host's record ("survival:host:ID") and each room's
// ("survival:room:NAME") are hashes that expire unless the host's heartbeat (Announce) renews them, so
// a dead host's rooms leave the lists within a few seconds. One instance per thread: it holds one
// connection, and reconnects when it breaks.
class RedisRoomDirectory : public RoomDirectory {
public:
    static constexpr int kRecordSeconds = 3;  // a record lives this long after its last renewal

    // "redis://HOST:PORT"; false when the text is not such an address.
    static bool ParseUrl(const std::string& url, std::string& host, uint16_t& port);

    RedisRoomDirectory(std::string host, uint16_t port, Log& log);
    ~RedisRoomDirectory() override;
    // Connects now; false after logging when Redis cannot be reached.
    bool Connect();

    void Announce(const HostRecord& host) override;
    void Withdraw(const std::string& hostId) override;
    bool Reserve(const std::string& room, const std::string& hostId) override;
    void Publish(const std::string& hostId, const RoomListing& listing) override;
    void Remove(const std::string& room) override;
    std::vector<HostRecord> Hosts() override;
    std::vector<DirectoryRoom> Rooms() override;
    std::optional<std::string> HostOf(const std::string& room) override;

private:
    struct Reply;
    // One command, its words passed apart (no quoting); an empty reply when Redis cannot answer.
    Reply Command(const std::vector<std::string>& words);
    // Several commands in one round trip.
    std::vector<Reply> Pipeline(const std::vector<std::vector<std::string>>& commands);
    bool Ready();

    std::string host_;
    uint16_t port_;
    Log& log_;
    redisContext* context_ = nullptr;
    bool failureLogged_ = false;
    std::chrono::steady_clock::time_point lastAttempt_;  // of a reconnect
    std::chrono::steady_clock::time_point lastRenewal_;  // of this host's room records
    std::set<std::string> myRooms_;  // rooms this host published, renewed by its heartbeat
};

}  // namespace platform::net
