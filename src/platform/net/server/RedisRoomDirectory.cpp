/*
 * Keeps the cluster's hosts and rooms in Redis over two connections: one answers reads and claims
 * on the caller's thread, the other belongs to a writing thread fed through a queue. Two sets
 * index the ids and names, and a hash with an expiry holds each record; a listing reads the set
 * first, then the hashes, and prunes names whose hash is gone. Announce renews the host's hash
 * and, at intervals, rewrites the rooms remembered from Publish. The mutex guards the queue, the
 * writer's notes and the stop flag, while the room map belongs to the caller's thread alone.
 */
#include "platform/net/server/RedisRoomDirectory.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace platform::net {

namespace {
// The two sets carry no expiry of their own; a name outlives its hash there until it is withdrawn,
// removed or pruned by a listing.
const std::string kHosts = "survival:hosts";
const std::string kRooms = "survival:rooms";
std::string HostKey(const std::string& id) { return "survival:host:" + id; }
std::string RoomKey(const std::string& name) { return "survival:room:" + name; }
const std::string kTtl = std::to_string(RedisRoomDirectory::kRecordSeconds);

// The host's thread waits on reads and claims: it gives up on a Redis that is slow to answer soon.
constexpr auto kReadTimeout = std::chrono::milliseconds(250);
constexpr auto kWriteTimeout = std::chrono::milliseconds(1000);
// Writes wait here while Redis is slow; past this many, the oldest are dropped (heartbeats mend that).
constexpr size_t kMostQueuedWrites = 4096;
constexpr auto kRenewal = std::chrono::milliseconds(500);

// Text without leading digits, a missing field's empty text included, gives 0; "12x" gives 12.
int ToInt(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

std::string FieldOf(const std::map<std::string, std::string>& fields, const char* key) {
    auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
}

// The commands that write a room's record whole and keep it alive.
void AddRoomRecord(std::vector<RedisLink::Command>& commands, const std::string& hostId, const RoomListing& l) {
    // The "order" field marks the room as created: a record made by Reserve alone has only "host",
    // and Rooms passes over it.
    commands.push_back({"HSET", RoomKey(l.name), "host", hostId, "lobby", l.lobby, "players",
                        std::to_string(l.playerCount), "max", std::to_string(l.maxPlayers), "open", l.open ? "1" : "0",
                        "visible", l.visible ? "1" : "0", "order", std::to_string(l.order)});
    // Follows the HSET because EXPIRE does nothing on a key that does not exist.
    commands.push_back({"EXPIRE", RoomKey(l.name), kTtl});
    commands.push_back({"SADD", kRooms, l.name});
}
}  // namespace

bool RedisRoomDirectory::ParseUrl(const std::string& url, std::string& host, uint16_t& port) {
    const std::string scheme = "redis://";
    if (url.rfind(scheme, 0) != 0) return false;
    const std::string rest = url.substr(scheme.size());
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    char* end = nullptr;
    const long value = std::strtol(rest.c_str() + colon + 1, &end, 10);
    if (!end || *end != '\0' || value <= 0 || value > 65535) return false;
    host = rest.substr(0, colon);
    port = static_cast<uint16_t>(value);
    return true;
}

RedisRoomDirectory::RedisRoomDirectory(std::string host, uint16_t port, Log& log)
    : log_(log), reads_(host, port, kReadTimeout, [&log](LogLevel level, const std::string& text) { log.Write(level, text); }) {
    writer_ = std::thread(&RedisRoomDirectory::Writer, this, std::move(host), port);
}

RedisRoomDirectory::~RedisRoomDirectory() {
    {
        // Set under the mutex, so that the writer cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    writer_.join();
    // Comes after the join so that notes from the last batch reach the log too.
    ReportWriterNotes();
}

bool RedisRoomDirectory::Connect() { return reads_.Connect(); }

void RedisRoomDirectory::Queue(Write write) {
    {
        std::lock_guard lock(mutex_);
        if (write.heartbeat && !queued_.empty() && queued_.back().heartbeat) {
            // Nothing was written since the waiting heartbeat, so the rooms it renews are still this
            // host's: the newer one takes its place, keeping those rooms when it renews none itself.
            Write& waiting = queued_.back();
            // A heartbeat starts with the host's three commands, followed by three per room. With
            // two rooms, 9 commands are waiting; a newer heartbeat of 3 overwrites the first three
            // and leaves the six that renew the rooms. Announce must keep that order for this to
            // hold.
            if (write.commands.size() < waiting.commands.size()) {
                std::move(write.commands.begin(), write.commands.end(), waiting.commands.begin());
            } else {
                waiting = std::move(write);
            }
        } else {
            queued_.push_back(std::move(write));
        }
        if (queued_.size() > kMostQueuedWrites) {
            queued_.pop_front();
            if (!dropLogged_) {
                writerNotes_.emplace_back(LogLevel::Warning,
                                          "The room directory is slow to take writes; the oldest are dropped.");
                dropLogged_ = true;
            }
        }
    }
    wake_.notify_one();
}

void RedisRoomDirectory::Writer(std::string host, uint16_t port) {
    // The link may report while it runs commands, and this report takes the mutex, so the mutex
    // must not be held during Pipeline: one thread cannot lock a std::mutex twice.
    RedisLink link(std::move(host), port, kWriteTimeout, [this](LogLevel level, const std::string& text) {
        std::lock_guard lock(mutex_);
        writerNotes_.emplace_back(level, text);
    });
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queued_.empty(); });
        if (queued_.empty()) return;  // stopped, and everything went out
        Commands batch;
        for (auto& write : queued_) {
            for (auto& command : write.commands) batch.push_back(std::move(command));
        }
        queued_.clear();
        dropLogged_ = false;
        lock.unlock();
        link.Pipeline(batch);  // one round trip for all that waited
        lock.lock();
    }
}

void RedisRoomDirectory::ReportWriterNotes() {
    std::vector<std::pair<LogLevel, std::string>> notes;
    {
        std::lock_guard lock(mutex_);
        notes.swap(writerNotes_);
    }
    // Logged after the mutex is released, so that a slow log does not hold up the writer.
    for (const auto& [level, text] : notes) log_.Write(level, text);
}

void RedisRoomDirectory::Announce(const HostRecord& host) {
    ReportWriterNotes();
    hostId_ = host.id;
    Write write{{{"HSET", HostKey(host.id), "address", host.address, "port", std::to_string(host.port), "players",
                  std::to_string(host.players), "rooms", std::to_string(host.rooms), "capacity",
                  std::to_string(host.capacity)},
                 {"EXPIRE", HostKey(host.id), kTtl},
                 {"SADD", kHosts, host.id}},
                true};
    // Announce also follows every change of load; the rooms need writing again only at the
    // heartbeat's pace.
    const auto now = std::chrono::steady_clock::now();
    // If the last renewal was at 0 ms, calls at 200 and 400 ms renew the host alone and one at 600
    // ms writes the rooms too.
    if (now - lastRenewal_ >= kRenewal) {
        lastRenewal_ = now;
        for (const auto& [name, listing] : myRooms_) AddRoomRecord(write.commands, host.id, listing);
    }
    Queue(std::move(write));
}

void RedisRoomDirectory::Withdraw(const std::string& hostId) {
    ReportWriterNotes();
    Write write{{{"DEL", HostKey(hostId)}, {"SREM", kHosts, hostId}}};
    for (const auto& [name, listing] : myRooms_) {
        write.commands.push_back({"DEL", RoomKey(name)});
        write.commands.push_back({"SREM", kRooms, name});
    }
    // Forgotten, so that a later Announce does not write the removed rooms again. Rooms that were
    // only reserved are not in the map; their claims expire.
    myRooms_.clear();
    Queue(std::move(write));
}

// HSETNX lets just the first claim set the host, and the HGET tells who has it. If A claims first,
// B's HSETNX changes nothing and B reads back A, so B is refused; A asking again gets true.
bool RedisRoomDirectory::Reserve(const std::string& room, const std::string& hostId) {
    ReportWriterNotes();
    // The expiry goes with the claim, and only where the record has none yet: a claim whose expiry was
    // lost is given one by the next claim of the name, so no name stays blocked for good.
    const auto replies = reads_.Pipeline({{"HSETNX", RoomKey(room), "host", hostId},
                                          {"EXPIRE", RoomKey(room), kTtl, "NX"},
                                          {"HGET", RoomKey(room), "host"}});
    if (!replies[2].ok || replies[2].text != hostId) return false;
    if (replies[0].number == 1) reads_.Run({"SADD", kRooms, room});
    return true;
}

void RedisRoomDirectory::Publish(const std::string& hostId, const RoomListing& listing) {
    ReportWriterNotes();
    // Kept for the heartbeat, which rewrites the whole listing from this copy.
    myRooms_[listing.name] = listing;
    Write write;
    AddRoomRecord(write.commands, hostId, listing);
    Queue(std::move(write));
}

void RedisRoomDirectory::Remove(const std::string& room) {
    ReportWriterNotes();
    // Must leave the map, or the next renewal would write the record back.
    myRooms_.erase(room);
    Queue(Write{{{"DEL", RoomKey(room)}, {"SREM", kRooms, room}}});
}

std::vector<HostRecord> RedisRoomDirectory::Hosts() {
    ReportWriterNotes();
    const RedisLink::Reply ids = reads_.Run({"SMEMBERS", kHosts});
    std::vector<RedisLink::Command> reads;
    for (const auto& id : ids.items) reads.push_back({"HGETALL", HostKey(id)});
    const auto records = reads_.Pipeline(reads);
    std::vector<HostRecord> hosts;
    std::vector<RedisLink::Command> gone;
    // Replies come in the order of the commands, so records[i] belongs to ids.items[i].
    for (size_t i = 0; i < records.size(); ++i) {
        const auto fields = records[i].Fields();
        if (!fields.count("port")) {
            gone.push_back({"SREM", kHosts, ids.items[i]});  // expired: its heartbeat stopped
            continue;
        }
        const auto get = [&fields](const char* key) { return FieldOf(fields, key); };
        const int port = ToInt(get("port"));
        // Checked before the cast to 16 bits, where 65537 would turn into port 1.
        if (port <= 0 || port > 65535) {
            if (unusableHosts_.insert(ids.items[i]).second) {
                log_.Error("The room directory names game host " + ids.items[i] + " with the port '" + get("port") +
                           "'; no player is sent there.");
            }
            continue;
        }
        hosts.push_back(HostRecord{ids.items[i], get("address"), static_cast<uint16_t>(port), ToInt(get("players")),
                                   ToInt(get("rooms")), ToInt(get("capacity"))});
    }
    reads_.Pipeline(gone);
    return hosts;
}

std::vector<DirectoryRoom> RedisRoomDirectory::Rooms() {
    ReportWriterNotes();
    const RedisLink::Reply names = reads_.Run({"SMEMBERS", kRooms});
    std::vector<RedisLink::Command> reads;
    for (const auto& name : names.items) reads.push_back({"HGETALL", RoomKey(name)});
    const auto records = reads_.Pipeline(reads);
    std::vector<DirectoryRoom> rooms;
    std::vector<RedisLink::Command> gone;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto f = records[i].Fields();
        const auto get = [&f](const char* key) { return FieldOf(f, key); };
        if (!f.count("host")) {
            gone.push_back({"SREM", kRooms, names.items[i]});
            continue;
        }
        if (!f.count("order")) continue;  // claimed, not created yet
        RoomListing listing{names.items[i], get("lobby"), ToInt(get("players")), ToInt(get("max")),
                            get("open") == "1", get("visible") == "1", std::strtoull(get("order").c_str(), nullptr, 10)};
        rooms.push_back(DirectoryRoom{std::move(listing), get("host")});
    }
    reads_.Pipeline(gone);
    return rooms;
}

std::optional<std::string> RedisRoomDirectory::HostOf(const std::string& room) {
    ReportWriterNotes();
    // Answers for a claimed room as well, since Reserve writes the host field first. A nil reply,
    // like no reply, gives nullopt.
    RedisLink::Reply reply = reads_.Run({"HGET", RoomKey(room), "host"});
    if (!reply.ok) return std::nullopt;
    return reply.text;
}

}  // namespace platform::net
