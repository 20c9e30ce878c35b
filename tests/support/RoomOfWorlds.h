#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/online/OnlineBackend.h"
#include "platform/net/server/ServerConfig.h"
#include "platform/net/transport/InProcessServer.h"
#include "support/ChildProcess.h"

namespace test_support {

// apps/roomserver started as a child process on 127.0.0.1 with a free port. Its log lines (stderr)
// are collected so that tests can look for them. Stopped with SIGTERM when destroyed.
class RoomServerProcess {
public:
    RoomServerProcess() = default;
    ~RoomServerProcess();
    RoomServerProcess(const RoomServerProcess&) = delete;
    RoomServerProcess& operator=(const RoomServerProcess&) = delete;

    // Starts the server with this registry and these limits; false with the reason in `error`.
    // `extra` goes on its command line (a cluster's --directory and --role).
    bool Start(const platform::net::ServerConfig& config, std::string& error, const std::vector<std::string>& extra = {});
    bool Start(const platform::net::ServerRegistry& registry, std::string& error) {
        platform::net::ServerConfig config;
        config.registry = registry;
        return Start(config, error);
    }
    uint16_t Port() const { return port_; }
    // Every line logged so far (reads what is waiting first).
    const std::vector<std::string>& Lines();
    bool HasLineContaining(const std::string& part);
    // Stops the server and waits for it; its exit status (0 after a clean stop).
    int Stop();
    // Kills it without a word to its clients, as a crash would.
    void Kill() { process_.Kill(); }

private:
    ChildProcess process_;
    uint16_t port_ = 0;
    std::string registryFile_;
    std::string settingsFile_;
};

// A room of N devices: N Worlds whose network clients share one server, either the in-process server
// (deterministic) or apps/roomserver over ENet on 127.0.0.1. Worlds are stepped in lockstep, in order.
class RoomOfWorlds {
public:
    enum class Transport { InProcess, Enet };

    static platform::net::ServerConfig DefaultConfig(platform::net::ServerRegistry registry = {});

    RoomOfWorlds(int count, Transport transport, platform::net::ServerConfig config = DefaultConfig());
    // Devices on a room server over ENet that the test started itself, at 127.0.0.1:port.
    RoomOfWorlds(int count, uint16_t serverPort);
    ~RoomOfWorlds();

    // False (with the reason) when the room server process could not start.
    bool Ready(std::string* error = nullptr) const;
    int Count() const { return static_cast<int>(worlds_.size()); }
    platform::World& World(int i) { return *worlds_.at(i); }
    platform::net::NetworkClient& Client(int i);
    // Adds one more device connected to the same server.
    int AddWorld();

    // One frame of every World that is not frozen, in index order.
    void Step(int frames = 1);
    // A frozen World is stepped no more: a phone that died, its link silent, saying no goodbye.
    void Freeze(int i) { frozen_.insert(i); }
    // Steps until `done` holds, for at most `maxSeconds` of simulated time (and of wall time over
    // ENet, where the server runs apart); true when `done` held.
    bool StepUntil(const std::function<bool()>& done, double maxSeconds = 5.0);
    // Connects every client and waits until each is ready for matchmaking.
    bool ConnectAll();
    // Puts device i's online services on this backend and signs it in anonymously.
    bool SignIn(int i, std::shared_ptr<platform::OnlineBackend> backend);

    Transport GetTransport() const { return transport_; }
    platform::net::InProcessServer* InProcess() { return inProcess_.get(); }
    RoomServerProcess* Process() { return process_.get(); }
    // The server's log lines, either transport.
    std::vector<std::string> ServerLog();

    float dt = 1.0f / 64.0f;

private:
    void Configure(platform::World& world);

    Transport transport_;
    std::shared_ptr<platform::net::InProcessServer> inProcess_;
    std::unique_ptr<RoomServerProcess> process_;
    uint16_t serverPort_ = 0;
    std::string startError_;
    std::vector<std::unique_ptr<platform::World>> worlds_;
    std::set<int> frozen_;
};

}  // namespace test_support
