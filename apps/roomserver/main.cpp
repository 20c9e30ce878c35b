// The room server: the multiplayer service's lobby and game hosts on ENet.
//
//   roomserver [--address IP] [--port N] [--registry FILE] [--settings FILE] [--game-hosts N]
//              [--game-port N] [--public-address IP] [--directory redis://HOST:PORT --role lobby|game]
//
// By itself, it runs a lobby host on --port (matchmaking, room lists, join by name) and --game-hosts
// game hosts that hold the rooms, each on its own thread and port (from --game-port on, else free
// ports), sharing a directory in memory: a client is moved from the lobby to the game host of its room.
// With --directory, the process joins a cluster whose directory is in Redis: --role lobby runs only a
// lobby host, --role game only game hosts (announced at --public-address, the address clients use).
//
// Each option may also come from the environment (ROOMSERVER_ADDRESS, ROOMSERVER_PORT,
// ROOMSERVER_REGISTRY, ROOMSERVER_SETTINGS, ROOMSERVER_GAME_HOSTS, ROOMSERVER_DIRECTORY, ROOMSERVER_ROLE);
// the command line wins. Defaults: 127.0.0.1, port 7350, the game's registry of network templates and
// remote methods in the resources folder, half the cores as game hosts (at most 8). The settings file
// is a JSON object of the server's limits and timeouts by name ({"peerTimeoutMs": 2000, ...}); what it
// does not name keeps its default. Port 0 picks a free port; the log line "Room server listening on
// ..." names the lobby's. SIGINT and SIGTERM stop the server cleanly.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <thread>

#include "platform/data/Resources.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/server/RedisRoomDirectory.h"
#include "platform/net/transport/RoomService.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

std::string FromEnvironment(const char* name, std::string fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

bool ParseNumber(const std::string& text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0' && value >= low && value <= high;
}

int Usage() {
    std::cerr << "usage: roomserver [--address IP] [--port N] [--registry FILE] [--settings FILE] [--game-hosts N]\n"
                 "                  [--game-port N] [--public-address IP] [--directory redis://HOST:PORT --role lobby|game]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace platform;
    const int cores = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    std::map<std::string, std::string> options = {
        {"--address", FromEnvironment("ROOMSERVER_ADDRESS", "127.0.0.1")},
        {"--port", FromEnvironment("ROOMSERVER_PORT", std::to_string(net::kDefaultRoomServerPort))},
        {"--registry", FromEnvironment("ROOMSERVER_REGISTRY",
                                       (DefaultResourcesRoot() / "Network" / "Registry.json").string())},
        {"--settings", FromEnvironment("ROOMSERVER_SETTINGS", "")},
        {"--game-hosts", FromEnvironment("ROOMSERVER_GAME_HOSTS", std::to_string(std::min(8, cores / 2)))},
        {"--game-port", "0"},
        {"--public-address", ""},
        {"--directory", FromEnvironment("ROOMSERVER_DIRECTORY", "")},
        {"--role", FromEnvironment("ROOMSERVER_ROLE", "")},
    };
    for (int i = 1; i < argc; ++i) {
        auto it = options.find(argv[i]);
        if (it == options.end() || i + 1 >= argc) return Usage();
        it->second = argv[++i];
    }
    long port = 0, gameHosts = 0, gamePort = 0;
    if (!ParseNumber(options["--port"], 0, 65535, port) || !ParseNumber(options["--game-port"], 0, 65535, gamePort) ||
        !ParseNumber(options["--game-hosts"], 0, 64, gameHosts)) {
        std::cerr << "roomserver: a port or host count is not a number in range\n";
        return 2;
    }
    const std::string directoryUrl = options["--directory"];
    const std::string role = options["--role"];
    std::string redisHost;
    uint16_t redisPort = 0;
    if (!directoryUrl.empty() && !net::RedisRoomDirectory::ParseUrl(directoryUrl, redisHost, redisPort)) {
        std::cerr << "roomserver: the directory must be given as redis://HOST:PORT\n";
        return 2;
    }
    if ((directoryUrl.empty() && !role.empty()) || (!directoryUrl.empty() && role != "lobby" && role != "game")) {
        std::cerr << "roomserver: --role lobby|game goes with --directory, and --directory needs it\n";
        return 2;
    }

    Log log;
    log.SetPrefix("[roomserver] ");
    net::ServerConfig config;
    if (!net::LoadRegistry(options["--registry"], config.registry, log)) {
        log.Warning(
            "No network templates or remote methods are registered; instantiations and calls will be "
            "refused.");
    } else {
        log.Info("Registered " + std::to_string(config.registry.templates.size()) + " templates and " +
                 std::to_string(config.registry.methods.size()) + " remote methods from " + options["--registry"] +
                 ".");
    }
    if (!options["--settings"].empty() && !net::LoadLimits(options["--settings"], config.limits, log)) return 2;

    net::RoomServiceOptions service;
    service.bindAddress = options["--address"];
    service.publicAddress = options["--public-address"];
    service.lobbyPort = static_cast<uint16_t>(port);
    service.firstGamePort = static_cast<uint16_t>(gamePort);
    service.lobby = role != "game";
    service.gameHosts = role == "lobby" ? 0 : static_cast<int>(std::max(1L, gameHosts));
    if (directoryUrl.empty()) {
        auto shared = std::make_shared<net::InMemoryRoomDirectory>();
        service.directory = [shared](Log&) { return shared; };
    } else {
        // Game host ids are unique in the cluster: the public address, the port and the process.
        service.hostIdPrefix = "game-" + (service.publicAddress.empty() ? service.bindAddress : service.publicAddress) +
                               "-" + std::to_string(::getpid());
        auto probe = std::make_shared<net::RedisRoomDirectory>(redisHost, redisPort, log);
        if (!probe->Connect()) return 1;
        service.directory = [redisHost, redisPort](Log& hostLog) {
            auto directory = std::make_shared<net::RedisRoomDirectory>(redisHost, redisPort, hostLog);
            directory->Connect();
            return directory;
        };
        log.Info("Joining the cluster of " + directoryUrl + " as a " + role + " server.");
        if (role == "game" && service.publicAddress.empty() && service.bindAddress == "0.0.0.0") {
            log.Warning("No --public-address: clients look for these game hosts at the lobby's address.");
        }
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    net::RoomService server(std::move(config), std::move(service));
    if (!server.Start(log)) return 1;
    server.Run();
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    log.Info("Stopping: telling the clients.");
    server.Stop();
    server.Join();
    log.Info("Room server stopped.");
    return 0;
}
