#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/log/Log.h"

struct redisContext;

namespace platform::net {

// One connection to Redis, used by one thread. It reconnects when it breaks, at most once a second so
// that a Redis that is away costs its user little; what goes wrong is told to `report` once, and
// again only after it worked in between.
class RedisLink {
public:
    using Command = std::vector<std::string>;  // the words of a command, passed apart (no quoting)
    using Report = std::function<void(LogLevel, const std::string&)>;

    // What a command answered: a text, a number, a list of texts, or nothing (nil, an error, no Redis).
    struct Reply {
        bool ok = false;
        long long number = 0;
        std::string text;
        std::vector<std::string> items;
        // A hash's fields, from the items of HGETALL.
        std::map<std::string, std::string> Fields() const;
    };

    RedisLink(std::string host, uint16_t port, std::chrono::milliseconds timeout, Report report);
    ~RedisLink();
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    // Connects now; false after reporting when Redis cannot be reached.
    bool Connect();
    // Several commands in one round trip; a reply per command (empty ones when Redis cannot answer).
    std::vector<Reply> Pipeline(const std::vector<Command>& commands);
    Reply Run(const Command& command);

private:
    bool Ready();

    std::string host_;
    uint16_t port_;
    std::chrono::milliseconds timeout_;
    Report report_;
    redisContext* context_ = nullptr;
    bool failureReported_ = false;
    std::chrono::steady_clock::time_point lastAttempt_;
};

}  // namespace platform::net
