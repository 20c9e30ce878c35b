#include "platform/net/server/RedisRoomDirectory.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <cstdlib>
#include <map>

namespace platform::net {

namespace {
const std::string kHosts = "survival:hosts";
const std::string kRooms = "survival:rooms";
std::string HostKey(const std::string& id) { return "survival:host:" + id; }
std::string RoomKey(const std::string& name) { return "survival:room:" + name; }
const std::string kTtl = std::to_string(RedisRoomDirectory::kRecordSeconds);

int ToInt(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

std::string FieldOf(const std::map<std::string, std::string>& fields, const char* key) {
    auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
}
}  // namespace

// What a command answered: a text, a number, a list of texts, or nothing (nil, an error, no Redis).
struct RedisRoomDirectory::Reply {
    bool ok = false;
    long long number = 0;
    std::string text;
    std::vector<std::string> items;

    static Reply From(redisReply* reply) {
        Reply r;
        if (!reply) return r;
        r.ok = reply->type != REDIS_REPLY_ERROR && reply->type != REDIS_REPLY_NIL;
        if (reply->type == REDIS_REPLY_INTEGER) r.number = reply->integer;
        if (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS) r.text.assign(reply->str, reply->len);
        if (reply->type == REDIS_REPLY_ARRAY) {
            for (size_t i = 0; i < reply->elements; ++i) {
                const redisReply* item = reply->element[i];
                if (item && item->type == REDIS_REPLY_STRING) r.items.emplace_back(item->str, item->len);
            }
        }
        freeReplyObject(reply);
        return r;
    }
    std::map<std::string, std::string> Fields() const {
        std::map<std::string, std::string> fields;
        for (size_t i = 0; i + 1 < items.size(); i += 2) fields[items[i]] = items[i + 1];
        return fields;
    }
};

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
    : host_(std::move(host)), port_(port), log_(log) {}

RedisRoomDirectory::~RedisRoomDirectory() {
    if (context_) redisFree(context_);
}

bool RedisRoomDirectory::Connect() {
    if (context_) redisFree(context_);
    const timeval timeout{1, 0};
    context_ = redisConnectWithTimeout(host_.c_str(), port_, timeout);
    if (!context_ || context_->err) {
        if (!failureLogged_) {
            log_.Error("The room directory at redis://" + host_ + ":" + std::to_string(port_) +
                       " cannot be reached" + (context_ ? std::string(": ") + context_->errstr : "") + ".");
            failureLogged_ = true;
        }
        if (context_) redisFree(context_);
        context_ = nullptr;
        return false;
    }
    redisSetTimeout(context_, timeout);
    if (failureLogged_) log_.Info("The room directory answers again.");
    failureLogged_ = false;
    return true;
}

bool RedisRoomDirectory::Ready() {
    if (context_ && !context_->err) return true;
    // A host thread must not stall on every call while Redis is away: one attempt a second.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastAttempt_ < std::chrono::seconds(1)) return false;
    lastAttempt_ = now;
    return Connect();
}

RedisRoomDirectory::Reply RedisRoomDirectory::Command(const std::vector<std::string>& words) {
    auto replies = Pipeline({words});
    return replies.empty() ? Reply{} : std::move(replies.front());
}

std::vector<RedisRoomDirectory::Reply> RedisRoomDirectory::Pipeline(const std::vector<std::vector<std::string>>& commands) {
    std::vector<Reply> replies(commands.size());
    if (commands.empty() || !Ready()) return replies;
    for (const auto& words : commands) {
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (const auto& w : words) {
            argv.push_back(w.data());
            lengths.push_back(w.size());
        }
        redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data());
    }
    for (auto& reply : replies) {
        void* raw = nullptr;
        if (redisGetReply(context_, &raw) != REDIS_OK) {
            log_.Error("The room directory stopped answering: " + std::string(context_->errstr) + ".");
            redisFree(context_);
            context_ = nullptr;
            break;
        }
        reply = Reply::From(static_cast<redisReply*>(raw));
    }
    return replies;
}

void RedisRoomDirectory::Announce(const HostRecord& host) {
    std::vector<std::vector<std::string>> commands = {
        {"HSET", HostKey(host.id), "address", host.address, "port", std::to_string(host.port), "players",
         std::to_string(host.players), "rooms", std::to_string(host.rooms)},
        {"EXPIRE", HostKey(host.id), kTtl},
        {"SADD", kHosts, host.id},
    };
    // Announce also follows every change of load; the rooms' records need renewing only at the
    // heartbeat's pace.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRenewal_ >= std::chrono::milliseconds(500)) {
        lastRenewal_ = now;
        for (const auto& room : myRooms_) commands.push_back({"EXPIRE", RoomKey(room), kTtl});
    }
    Pipeline(commands);
}

void RedisRoomDirectory::Withdraw(const std::string& hostId) {
    std::vector<std::vector<std::string>> commands = {{"DEL", HostKey(hostId)}, {"SREM", kHosts, hostId}};
    for (const auto& room : myRooms_) {
        commands.push_back({"DEL", RoomKey(room)});
        commands.push_back({"SREM", kRooms, room});
    }
    Pipeline(commands);
    myRooms_.clear();
}

bool RedisRoomDirectory::Reserve(const std::string& room, const std::string& hostId) {
    const auto replies = Pipeline({{"HSETNX", RoomKey(room), "host", hostId}, {"HGET", RoomKey(room), "host"}});
    if (!replies[1].ok || replies[1].text != hostId) return false;
    if (replies[0].number == 1) Pipeline({{"EXPIRE", RoomKey(room), kTtl}, {"SADD", kRooms, room}});
    return true;
}

void RedisRoomDirectory::Publish(const std::string& hostId, const RoomListing& l) {
    myRooms_.insert(l.name);
    Pipeline({{"HSET", RoomKey(l.name), "host", hostId, "lobby", l.lobby, "players", std::to_string(l.playerCount),
               "max", std::to_string(l.maxPlayers), "open", l.open ? "1" : "0", "visible", l.visible ? "1" : "0",
               "order", std::to_string(l.order)},
              {"EXPIRE", RoomKey(l.name), kTtl},
              {"SADD", kRooms, l.name}});
}

void RedisRoomDirectory::Remove(const std::string& room) {
    myRooms_.erase(room);
    Pipeline({{"DEL", RoomKey(room)}, {"SREM", kRooms, room}});
}

std::vector<HostRecord> RedisRoomDirectory::Hosts() {
    const Reply ids = Command({"SMEMBERS", kHosts});
    std::vector<std::vector<std::string>> reads;
    for (const auto& id : ids.items) reads.push_back({"HGETALL", HostKey(id)});
    const auto records = Pipeline(reads);
    std::vector<HostRecord> hosts;
    std::vector<std::vector<std::string>> gone;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto fields = records[i].Fields();
        if (!fields.count("port")) {
            gone.push_back({"SREM", kHosts, ids.items[i]});  // expired: its heartbeat stopped
            continue;
        }
        const auto get = [&fields](const char* key) { return FieldOf(fields, key); };
        hosts.push_back(HostRecord{ids.items[i], get("address"), static_cast<uint16_t>(ToInt(get("port"))),
                                   ToInt(get("players")), ToInt(get("rooms"))});
    }
    Pipeline(gone);
    return hosts;
}

std::vector<DirectoryRoom> RedisRoomDirectory::Rooms() {
    const Reply names = Command({"SMEMBERS", kRooms});
    std::vector<std::vector<std::string>> reads;
    for (const auto& name : names.items) reads.push_back({"HGETALL", RoomKey(name)});
    const auto records = Pipeline(reads);
    std::vector<DirectoryRoom> rooms;
    std::vector<std::vector<std::string>> gone;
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
    Pipeline(gone);
    return rooms;
}

std::optional<std::string> RedisRoomDirectory::HostOf(const std::string& room) {
    Reply reply = Command({"HGET", RoomKey(room), "host"});
    if (!reply.ok) return std::nullopt;
    return reply.text;
}

}  // namespace platform::net
