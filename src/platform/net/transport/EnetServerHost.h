#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/log/Log.h"
#include "platform/net/server/RoomServer.h"
#include "platform/net/transport/Enet.h"
#include "platform/net/transport/EnetConnectGuard.h"

namespace platform::net {

// The room server core served over ENet. Runs on the thread that calls Service.
class EnetServerHost : private ServerOutput {
public:
    EnetServerHost(ServerConfig config, Log& log);
    ~EnetServerHost() override;

    // Binds to address:port (port 0 picks a free one); false after logging when that fails.
    // It takes the core's limits.maxConnections connections at most.
    bool Start(const std::string& address, uint16_t port);
    uint16_t Port() const { return port_; }
    // Waits up to `timeoutMs` for traffic on the socket, handles everything that arrived by then (ENet
    // reads what waits in one go) and flushes the answers together.
    void Service(int timeoutMs);
    // Serves until `keepRunning` says no, waking when traffic arrives (and at least every
    // kLongestWaitMs, for ENet's timers and the stop check); `afterWake` runs after each wake.
    void Run(const std::function<bool()>& keepRunning, const std::function<void()>& afterWake = {});
    static constexpr int kLongestWaitMs = 10;
    // Tells every client the server stops, and gives the notices a moment to leave.
    void Shutdown();

    RoomServer& Core() { return core_; }

private:
    void Send(ConnectionId connection, const SharedBytes& message, Delivery delivery) override;
    void Close(ConnectionId connection, DisconnectCause cause) override;
    void EndOfBatch() override;
    void HandleEvent(void* event);

    Log& log_;
    RoomServer core_;
    ENetHost* host_ = nullptr;
    uint16_t port_ = 0;
    std::unordered_map<ConnectionId, ENetPeer*> peers_;
    // One packet per message and batch, shared by every peer it goes to.
    SharedBytes lastMessage_;  // held, so that its address cannot be reused by a newer message
    Delivery lastDelivery_ = Delivery::Reliable;
    ENetPacket* lastPacket_ = nullptr;
    EnetConnectGuard guard_;
};

}  // namespace platform::net
