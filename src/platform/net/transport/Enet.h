#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/net/server/ServerOutput.h"
#include "platform/net/transport/ClientTransport.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetPacket ENetPacket;

namespace platform::net {

// ENet channels: room traffic keeps one reliable order; pose streams travel apart, unreliably.
constexpr uint8_t kReliableChannel = 0;
constexpr uint8_t kStreamChannel = 1;
constexpr uint8_t kChannelCount = 2;

// Starts ENet once per process; false (with the reason in `error`) when the library cannot start.
bool EnsureEnet(std::string& error);
// A packet of the message, reliable or not; the channel each kind of delivery travels on.
ENetPacket* MakePacket(const Bytes& message, Delivery delivery);
uint8_t ChannelOf(Delivery delivery);

// A client's ENet link to a room server at host:port.
class EnetClientTransport : public ClientTransport {
public:
    // A server that does not answer within `connectTimeout` counts as unreachable.
    EnetClientTransport(std::string host, uint16_t port,
                        std::chrono::milliseconds connectTimeout = std::chrono::milliseconds(5000));
    ~EnetClientTransport() override;

    void Connect() override;
    void Send(const Bytes& message, Delivery delivery) override;
    void Poll(std::vector<Event>& out) override;
    void Flush() override;
    void Disconnect() override;

private:
    std::string hostName_;
    uint16_t port_;
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    std::chrono::milliseconds connectTimeout_;
    std::chrono::steady_clock::time_point connectDeadline_;
    std::vector<Event> early_;  // failures found while connecting, reported at the next poll
};

}  // namespace platform::net
