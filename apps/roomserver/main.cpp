// The room server: the multiplayer service's server core on ENet.
//
//   roomserver [--address IP] [--port N] [--registry FILE] [--settings FILE]
//
// Each option may also come from the environment (ROOMSERVER_ADDRESS, ROOMSERVER_PORT,
// ROOMSERVER_REGISTRY, ROOMSERVER_SETTINGS); the command line wins. The settings file is a JSON object
// of the server's limits and timeouts by name ({"peerTimeoutMs": 2000, "maxCachedBytesPerRoom": ...});
// what it does not name keeps its default. Defaults: 127.0.0.1, port 7350, and the game's
// registry of network templates and remote methods in the resources folder. Port 0 picks a free port;
// the log line "Room server listening on ..." names it. SIGINT and SIGTERM stop the server cleanly.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/data/Resources.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/transport/EnetServerHost.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

std::string FromEnvironment(const char* name, std::string fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

bool ParsePort(const std::string& text, uint16_t& port) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0' || value < 0 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

int Usage() {
    std::cerr << "usage: roomserver [--address IP] [--port N] [--registry FILE] [--settings FILE]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace platform;
    std::string address = FromEnvironment("ROOMSERVER_ADDRESS", "127.0.0.1");
    std::string portText = FromEnvironment("ROOMSERVER_PORT", std::to_string(net::kDefaultRoomServerPort));
    std::string registryPath = FromEnvironment(
        "ROOMSERVER_REGISTRY", (DefaultResourcesRoot() / "Network" / "Registry.json").string());
    std::string settingsPath = FromEnvironment("ROOMSERVER_SETTINGS", "");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage();
        if (arg == "--address") {
            address = argv[++i];
        } else if (arg == "--port") {
            portText = argv[++i];
        } else if (arg == "--registry") {
            registryPath = argv[++i];
        } else if (arg == "--settings") {
            settingsPath = argv[++i];
        } else {
            return Usage();
        }
    }
    uint16_t port = 0;
    if (!ParsePort(portText, port)) {
        std::cerr << "roomserver: '" << portText << "' is not a port number\n";
        return 2;
    }

    Log log;
    log.SetPrefix("[roomserver] ");
    net::ServerConfig config;
    if (!net::LoadRegistry(registryPath, config.registry, log)) {
        log.Warning(
            "No network templates or remote methods are registered; instantiations and calls will be "
            "refused.");
    } else {
        log.Info("Registered " + std::to_string(config.registry.templates.size()) + " templates and " +
                 std::to_string(config.registry.methods.size()) + " remote methods from " + registryPath +
                 ".");
    }

    if (!settingsPath.empty() && !net::LoadLimits(settingsPath, config.limits, log)) return 2;

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    net::EnetServerHost server(std::move(config), log);
    if (!server.Start(address, port)) return 1;
    // The console has the lines; a server keeps no history in memory.
    server.Run([] { return !g_stop; }, [&log] { log.Clear(); });
    log.Info("Stopping: telling " + std::to_string(server.Core().ConnectionCount()) + " connections.");
    server.Shutdown();
    log.Info("Room server stopped.");
    return 0;
}
