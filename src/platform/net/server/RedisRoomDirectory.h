#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log/Log.h"
#include "platform/net/server/RedisLink.h"
#include "platform/net/server/RoomDirectory.h"

namespace platform::net {

// The directory of a cluster, in Redis: each game host's record ("survival:host:ID") and each room's
// ("survival:room:NAME") are hashes that expire unless the host's heartbeat (Announce) renews them, so
// a dead host's rooms leave the lists within a few seconds. The heartbeat writes the host's rooms
// whole, so a Redis that restarted, or a write that was dropped, is mended within a second. One
// instance per host thread.
//
// Reads and claims (Reserve) are answered on the caller's thread. Writes (heartbeats, listings,
// removals) go out in order on a thread of the instance's own, so that a slow or unreachable Redis
// never holds up a game host's deliveries; what that thread has to log reaches the log at the
// caller's next call.
class RedisRoomDirectory : public RoomDirectory {
public:
    static constexpr int kRecordSeconds = 3;  // a record lives this long after its last renewal

    // "redis://HOST:PORT"; false when the text is not such an address.
    static bool ParseUrl(const std::string& url, std::string& host, uint16_t& port);

    RedisRoomDirectory(std::string host, uint16_t port, Log& log);
    // Sends what is still queued (a withdrawal, say), then stops the writing thread.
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
    using Commands = std::vector<RedisLink::Command>;
    struct Write {
        Commands commands;
        bool heartbeat = false;  // a newer heartbeat right behind it may take its place
    };
    // Hands commands to the writing thread.
    void Queue(Write write);
    void Writer(std::string host, uint16_t port);
    // Writes what the writing thread had to say into the log.
    void ReportWriterNotes();

    Log& log_;
    RedisLink reads_;
    std::string hostId_;                          // of the game host that announces itself here
    std::map<std::string, RoomListing> myRooms_;  // rooms it published, written again by its heartbeat
    std::chrono::steady_clock::time_point lastRenewal_;
    std::set<std::string> unusableHosts_;  // hosts with a broken record, logged once each

    std::mutex mutex_;  // guards what follows, shared with the writing thread
    std::condition_variable wake_;
    std::deque<Write> queued_;
    bool dropLogged_ = false;
    std::vector<std::pair<LogLevel, std::string>> writerNotes_;
    bool stop_ = false;
    std::thread writer_;  // last: it starts once the rest is built
};

}  // namespace platform::net
