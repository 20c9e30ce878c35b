#pragma once

#include <cstddef>
#include <filesystem>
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
    size_t maxCachedEventsPerRoom = 20000;  // instantiations and buffered calls kept for later joiners
};

// The templates that may be network-instantiated and the methods that may be called remotely.
// Clients cannot add to it: the server's operator registers them (see LoadRegistry).
struct ServerRegistry {
    std::set<std::string> templates;
    std::set<std::string> methods;
};

struct ServerConfig {
    ServerLimits limits;
    ServerRegistry registry;
    uint32_t randomSeed = 1;  // join random and made-up room names
};

// Reads a registry file: {"templates": ["Player", ...], "methods": ["SetSkin", ...]}. Errors are
// logged and give false; `registry` is then left unchanged.
bool LoadRegistry(const std::filesystem::path& file, ServerRegistry& registry, Log& log);

}  // namespace platform::net
