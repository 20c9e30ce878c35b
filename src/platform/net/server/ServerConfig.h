#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace platform {
class Log;
}

namespace platform::net {

// What the room server accepts. Every limit is checked on every request; a request beyond one is
// dropped with a log entry and, where the client waits for an answer, refused.
struct ServerLimits {
    size_t maxMessageBytes = 4096;
    size_t maxSyncBytes = 512;
    size_t maxNameLength = 64;  // room, lobby, template and method names
    size_t maxUserIdLength = 128;
    size_t maxPropertyKeyLength = 32;
    size_t maxPropertyTextLength = 256;
    size_t maxPropertiesPerPlayer = 16;
    size_t maxCallArguments = 16;
    size_t maxCallTextLength = 1024;
    // A room created with no limit (0) still stops here, so that one room cannot take the server.
    int maxActorsPerRoom = 256;

    // Instantiations and buffered calls kept for later joiners, bounded by count and bytes per room
    // (what a later joiner downloads), by bytes per player (its share of its room) and by bytes over
    // every room of the server.
    size_t maxCachedEventsPerRoom = 20000;
    size_t maxCachedBytesPerRoom = size_t{2} << 20;
    size_t maxCachedBytesPerPlayer = size_t{1} << 20;
    size_t maxCachedBytesTotal = size_t{256} << 20;

    // Bad traffic: each kind of bad message is logged once per interval with a count, and a connection
    // that sends more than maxBadMessages malformed ones within an interval is closed.
    double badMessageIntervalSeconds = 10.0;
    int maxBadMessages = 20;

    // The transport's side (ENet): a peer that stops answering is dropped between peerTimeoutMinimumMs
    // and peerTimeoutMs after the first message it left unanswered (a ping goes every pingIntervalMs),
    // a connect not completed within halfOpenTimeoutMs is dropped, and one source address holds at most
    // maxHalfOpenPerAddress connects that are not completed.
    int peerTimeoutMs = 2000;
    int peerTimeoutMinimumMs = 1000;
    int pingIntervalMs = 500;
    int halfOpenTimeoutMs = 1000;
    int maxHalfOpenPerAddress = 32;
    // Connections the service takes. Spread over hosts, the lobby host takes this many (players only
    // pass through it) and the game hosts share them; so do they share maxCachedBytesTotal.
    int maxConnections = 4000;
};

// The templates that may be network-instantiated and the methods that may be called remotely.
// Clients cannot add to it: the server's operator registers them (see LoadRegistry).
struct ServerRegistry {
    std::set<std::string> templates;
    std::set<std::string> methods;
};

class RoomDirectory;

// What a room server core does. One whole server holds lobbies and rooms itself (the in-process
// server of tests and solo play). Spread over hosts, a lobby host does the matchmaking, the room lists
// and the join by name from a directory of game hosts, and sends each client to the game host that
// holds its room; game hosts hold rooms and tell the directory about them.
enum class ServerRole { Whole, Lobby, Game };

struct ServerConfig {
    ServerRole role = ServerRole::Whole;
    // Lobby and game hosts: the directory they share, and (game hosts) this host's id in it.
    std::shared_ptr<RoomDirectory> directory;
    std::string hostId;
    ServerLimits limits;
    ServerRegistry registry;
    uint32_t randomSeed = 1;  // join random and made-up room names
    // Seconds on a steady clock; tests set their own.
    std::function<double()> clock;
};

// Reads a registry file: {"templates": ["Player", ...], "methods": ["SetSkin", ...]}. Errors are
// logged and give false; `registry` is then left unchanged.
bool LoadRegistry(const std::filesystem::path& file, ServerRegistry& registry, Log& log);

// Reads limits from a JSON object whose keys are the field names of ServerLimits ("peerTimeoutMs":
// 1500, ...); fields not named keep their values. Errors (an unknown key, a value of the wrong type or
// below zero) are logged and give false; `limits` is then left unchanged.
bool LoadLimits(const std::filesystem::path& file, ServerLimits& limits, Log& log);
// The limits as LoadLimits reads them.
std::string LimitsJson(const ServerLimits& limits);

}  // namespace platform::net
