#include "platform/net/transport/EnetServerHost.h"

#include <enet/enet.h>

#include <algorithm>
#include <thread>

namespace platform::net {

namespace {
std::string AddressText(const ENetAddress& address) {
    char host[64] = {0};
    if (enet_address_get_host_ip(&address, host, sizeof host) != 0) return "unknown address";
    return std::string(host) + ":" + std::to_string(address.port);
}
}  // namespace


EnetServerHost::EnetServerHost(ServerConfig config, Log& log)
    : log_(log), core_(std::move(config), *this, log), guard_(core_.Config().limits, log) {}

EnetServerHost::~EnetServerHost() {
    if (host_) enet_host_destroy(host_);
}

bool EnetServerHost::Start(const std::string& bindAddress, uint16_t port) {
    const auto& limits = core_.Config().limits;
    const size_t maxConnections = static_cast<size_t>(std::clamp(limits.maxConnections, 1, static_cast<int>(ENET_PROTOCOL_MAXIMUM_PEER_ID)));
    std::string error;
    if (!EnsureEnet(error)) {
        log_.Error(error + ".");
        return false;
    }
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, bindAddress.c_str()) != 0) {
        log_.Error("The bind address '" + bindAddress + "' is not an IP address.");
        return false;
    }
    address.port = port;
    host_ = enet_host_create(&address, maxConnections, kChannelCount, 0, 0);
    if (!host_) {
        log_.Error("Could not bind the room server to " + bindAddress + ":" + std::to_string(port) + ".");
        return false;
    }
    // Room traffic comes in bursts (a wave spawns, everyone joins at once): big socket buffers absorb
    // them instead of dropping datagrams that ENet then has to resend.
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, 4 << 20);
    // ENet drops anything far beyond our own limit before it is reassembled; the core logs the rest.
    host_->maximumPacketSize = limits.maxMessageBytes * 16;
    guard_.Attach(host_);
    port_ = host_->address.port;
    if (port_ == 0) {
        ENetAddress bound{};
        if (enet_socket_get_address(host_->socket, &bound) == 0) port_ = bound.port;
    }
    // Tests and scripts read the first line to find the lobby's port.
    const auto& config = core_.Config();
    log_.Info((config.role == ServerRole::Game ? "Game host " + config.hostId : std::string("Room server")) +
              " listening on " + bindAddress + ":" + std::to_string(port_) + ".");
    return true;
}

void EnetServerHost::Service(int timeoutMs) {
    if (!host_) return;
    EnetConnectGuard::Scope guarded(guard_);
    ENetEvent event;
    int got = enet_host_service(host_, &event, static_cast<enet_uint32>(timeoutMs));
    while (got > 0) {
        HandleEvent(&event);
        got = enet_host_check_events(host_, &event);
    }
    guard_.Sweep();
    core_.Tick();
    enet_host_flush(host_);
}

void EnetServerHost::Run(const std::function<bool()>& keepRunning, const std::function<void()>& afterWake) {
    while (keepRunning()) {
        Service(kLongestWaitMs);
        if (afterWake) afterWake();
    }
}

void EnetServerHost::HandleEvent(void* raw) {
    ENetEvent& event = *static_cast<ENetEvent*>(raw);
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            // A peer that stops answering goes within seconds, not ENet's half a minute, so that its
            // room hands the master role on while the game still waits. ENet doubles the wait between
            // resends: a low resend limit ends it once the minimum has passed, however long the round
            // trip was, instead of at the first resend past the maximum (up to twice as late).
            const auto& limits = core_.Config().limits;
            constexpr enet_uint32 kResendsBeforeTimeout = 4;
            enet_peer_timeout(event.peer, kResendsBeforeTimeout, static_cast<enet_uint32>(limits.peerTimeoutMinimumMs),
                              static_cast<enet_uint32>(limits.peerTimeoutMs));
            enet_peer_ping_interval(event.peer, static_cast<enet_uint32>(limits.pingIntervalMs));
            ConnectionId id = core_.Connect(AddressText(event.peer->address));
            event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
            peers_[id] = event.peer;
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            auto id = static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(event.peer->data));
            if (id != 0) core_.Receive(id, event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            auto id = static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(event.peer->data));
            event.peer->data = nullptr;
            if (id != 0) {
                peers_.erase(id);
                core_.Disconnect(id);
            }
            break;
        }
        default:
            break;
    }
}

void EnetServerHost::Send(ConnectionId connection, const SharedBytes& message, Delivery delivery) {
    auto it = peers_.find(connection);
    if (it == peers_.end()) return;
    if (message != lastMessage_ || delivery != lastDelivery_ || !lastPacket_) {
        EndOfBatch();
        lastPacket_ = MakePacket(*message, delivery);
        lastMessage_ = message;
        lastDelivery_ = delivery;
    }
    enet_peer_send(it->second, ChannelOf(delivery), lastPacket_);
}

void EnetServerHost::EndOfBatch() {
    // A packet that went to no peer has no owner in ENet.
    if (lastPacket_ && lastPacket_->referenceCount == 0) enet_packet_destroy(lastPacket_);
    lastPacket_ = nullptr;
    lastMessage_.reset();
}

void EnetServerHost::Close(ConnectionId connection, DisconnectCause cause) {
    auto it = peers_.find(connection);
    if (it == peers_.end()) return;
    // The core hears of it when ENet reports the disconnect.
    enet_peer_disconnect_later(it->second, static_cast<enet_uint32>(cause));
}

void EnetServerHost::Shutdown() {
    if (!host_) return;
    EndOfBatch();
    for (auto& [id, peer] : peers_)
        enet_peer_disconnect(peer, static_cast<enet_uint32>(DisconnectCause::ServerShutdown));
    enet_host_flush(host_);
    // Let the notices go out and the acknowledgements come back, briefly.
    for (int i = 0; i < 20 && !peers_.empty(); ++i) Service(10);
    for (auto& [id, peer] : peers_) {
        enet_peer_reset(peer);
        core_.Disconnect(id);
    }
    peers_.clear();
}

}  // namespace platform::net
