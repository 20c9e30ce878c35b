#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "platform/net/server/RoomDirectory.h"
#include "platform/net/server/ServerConfig.h"
#include "platform/net/transport/EnetServerHost.h"

namespace platform::net {

// The room server of one process: a lobby host and game hosts, each an ENet host with its own port on
// its own thread, sharing a directory of game hosts and rooms (in memory, or Redis for a cluster of
// processes). Rooms share nothing, so each game host holds its rooms alone.
struct RoomServiceOptions {
    std::string bindAddress = "127.0.0.1";
    // Where clients are sent to reach the game hosts; empty: bindAddress, or (bound to 0.0.0.0) the
    // address the client reached the lobby at.
    std::string publicAddress;
    uint16_t lobbyPort = 0;     // 0: a free port
    uint16_t firstGamePort = 0; // game host i takes firstGamePort + i; 0: free ports
    bool lobby = true;          // run a lobby host
    int gameHosts = 1;
    std::string hostIdPrefix = "game";  // game host ids are PREFIX-1, PREFIX-2, ... (unique in a cluster)
    // Makes the directory a host uses (logging to the host's log); called once per host, at Start.
    std::function<std::shared_ptr<RoomDirectory>(Log& hostLog)> directory;
};

class RoomService {
public:
    RoomService(ServerConfig config, RoomServiceOptions options);
    ~RoomService();
    RoomService(const RoomService&) = delete;
    RoomService& operator=(const RoomService&) = delete;

    // Binds every host; false after logging (to `log`) when one cannot start. Each host keeps a log of
    // its own, written to stderr when `log` is.
    bool Start(Log& log);
    // Serves on one thread per host until Stop; each host wakes when traffic arrives.
    void Run();
    // Ends Run: every host tells its clients that the server stops.
    void Stop();
    void Join();

    uint16_t LobbyPort() const;
    std::vector<uint16_t> GamePorts() const;
    // Server CPU time so far, over every host thread, in seconds.
    double CpuSeconds() const;
    // Connections over every host (read between runs or from a host's own thread only).
    size_t ConnectionCount() const;

private:
    struct Host {
        std::unique_ptr<Log> log;
        std::unique_ptr<EnetServerHost> server;
        std::thread thread;
        std::shared_ptr<RoomDirectory> directory;
        std::string id;
    };

    ServerConfig config_;
    RoomServiceOptions options_;
    std::vector<std::unique_ptr<Host>> hosts_;  // the lobby first, when there is one
    std::atomic<bool> stop_{false};
    bool running_ = false;
};

}  // namespace platform::net
