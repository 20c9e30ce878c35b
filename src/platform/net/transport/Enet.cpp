/*
 * Carries room messages over ENet for both ends. The client half owns a host with one peer and
 * turns ENet events into the Events that Poll hands out. The server half passes ENet events to the
 * RoomServer core, which answers through Send, Close and EndOfBatch. Incoming traffic is handled
 * inside Poll and Service, so both must be called regularly. On the server a connection's id sits
 * in peer->data, and peers_ maps it back to the peer.
 */
#include "platform/net/transport/Enet.h"

#include <enet/enet.h>

#include <mutex>
#include <thread>

namespace platform::net {

namespace {
std::string AddressText(const ENetAddress& address) {
    char host[64] = {0};
    if (enet_address_get_host_ip(&address, host, sizeof host) != 0) return "unknown address";
    return std::string(host) + ":" + std::to_string(address.port);
}

// ENet copies the bytes here, so `message` may go away afterwards. Without the reliable flag a
// packet can be lost, and one that arrives after a newer one on its channel is discarded.
ENetPacket* MakePacket(const Bytes& message, Delivery delivery) {
    const enet_uint32 flags = delivery == Delivery::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    return enet_packet_create(message.data(), message.size(), flags);
}

uint8_t ChannelOf(Delivery delivery) {
    return delivery == Delivery::Reliable ? kReliableChannel : kStreamChannel;
}
}  // namespace

bool EnsureEnet(std::string& error) {
    static std::once_flag once;
    // Static like the flag, so later calls report the first outcome again without another attempt.
    static int result = -1;
    std::call_once(once, [] { result = enet_initialize(); });
    if (result != 0) error = "ENet could not be initialised";
    return result == 0;
}

// ---------------------------------------------------------------------------------------------
// Client

EnetClientTransport::EnetClientTransport(std::string host, uint16_t port,
                                         std::chrono::milliseconds connectTimeout)
    : hostName_(std::move(host)), port_(port), connectTimeout_(connectTimeout) {}

EnetClientTransport::~EnetClientTransport() { Disconnect(); }

void EnetClientTransport::Connect() {
    // Drops a previous link and its unread failures first; a failure queued below therefore
    // belongs to this attempt and waits in early_ for the next Poll.
    Disconnect();
    auto fail = [this](const std::string&) {
        early_.push_back(Event{Event::Kind::Disconnected, {}, DisconnectCause::ConnectFailed});
    };
    std::string error;
    if (!EnsureEnet(error)) return fail(error);
    ENetAddress address{};
    if (enet_address_set_host(&address, hostName_.c_str()) != 0) return fail("unknown host");
    address.port = port_;
    // A null address makes a host that accepts no incoming connections; it has one peer slot and
    // no bandwidth limits.
    host_ = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (!host_) return fail("no client host");
    peer_ = enet_host_connect(host_, &address, kChannelCount, 0);
    // host_ must go back to null here, because Poll, Flush and Disconnect take a non-null host_ to
    // mean that a link exists.
    if (!peer_) {
        enet_host_destroy(host_);
        host_ = nullptr;
        return fail("no peer");
    }
    // A connection that goes silent fails within seconds rather than ENet's half-minute default.
    enet_peer_timeout(peer_, 0, 3000, 8000);
    connectDeadline_ = std::chrono::steady_clock::now() + connectTimeout_;
    // Sends the connect request now instead of at the first Poll.
    enet_host_flush(host_);
}

void EnetClientTransport::Send(const Bytes& message, Delivery delivery) {
    // Messages sent before Poll has seen the connection come up are dropped, not queued.
    if (!peer_ || !connected_) return;
    ENetPacket* packet = MakePacket(message, delivery);
    // ENet takes ownership of the packet only when the send succeeds; after a failure it is still
    // ours to free.
    if (enet_peer_send(peer_, ChannelOf(delivery), packet) != 0) enet_packet_destroy(packet);
}

void EnetClientTransport::Poll(std::vector<Event>& out) {
    for (auto& e : early_) out.push_back(std::move(e));
    early_.clear();
    if (!host_) return;
    ENetEvent event;
    // host_ is tested again on every round because the disconnect case below destroys it inside
    // the loop.
    while (host_ && enet_host_service(host_, &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                connected_ = true;
                out.push_back(Event{Event::Kind::Connected, {}, DisconnectCause::None});
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                out.push_back(Event{Event::Kind::Message,
                                    Bytes(event.packet->data, event.packet->data + event.packet->dataLength),
                                    DisconnectCause::None});
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT: {
                // ENet reports 0 when the peer timed out, and otherwise the number the server
                // gave. The range is checked before the cast so that an unknown number stays a
                // Timeout; before the connection was up, every disconnect counts as ConnectFailed.
                DisconnectCause cause = DisconnectCause::Timeout;
                if (!connected_) {
                    cause = DisconnectCause::ConnectFailed;
                } else if (event.data > 0 &&
                           event.data <= static_cast<enet_uint32>(DisconnectCause::Refused)) {
                    cause = static_cast<DisconnectCause>(event.data);
                }
                out.push_back(Event{Event::Kind::Disconnected, {}, cause});
                peer_ = nullptr;
                connected_ = false;
                enet_host_destroy(host_);
                host_ = nullptr;
                break;
            }
            default:
                break;
        }
    }
    // ENet keeps retrying a connect for a long while; the game hears of an absent server sooner.
    if (host_ && !connected_ && std::chrono::steady_clock::now() > connectDeadline_) {
        // Disconnect reports no event itself, so the failure is added by hand.
        Disconnect();
        out.push_back(Event{Event::Kind::Disconnected, {}, DisconnectCause::ConnectFailed});
    }
}

void EnetClientTransport::Flush() {
    if (host_) enet_host_flush(host_);
}

void EnetClientTransport::Disconnect() {
    early_.clear();
    if (!host_) return;
    // Sends the notice at once without waiting for an answer, which is why the host can be
    // destroyed right after it. The peer's memory belongs to the host and goes with it.
    if (peer_) enet_peer_disconnect_now(peer_, static_cast<enet_uint32>(DisconnectCause::ClientRequest));
    enet_host_destroy(host_);
    host_ = nullptr;
    peer_ = nullptr;
    connected_ = false;
}

// ---------------------------------------------------------------------------------------------
// Server

EnetServerHost::EnetServerHost(ServerConfig config, Log& log)
    : log_(log), core_(std::move(config), *this, log) {}

// Destroying the host sends no notices; call Shutdown first if the clients are to be told.
EnetServerHost::~EnetServerHost() {
    if (host_) enet_host_destroy(host_);
}

bool EnetServerHost::Start(const std::string& bindAddress, uint16_t port, size_t maxConnections) {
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
    // 4 << 20 is 4 MiB; the system may grant less, and the result is not checked because the
    // server runs either way.
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, 4 << 20);
    // ENet drops anything far beyond our own limit before it is reassembled; the core logs the rest.
    host_->maximumPacketSize = core_.Config().limits.maxMessageBytes * 16;
    port_ = host_->address.port;
    // With port 0 the system picks the port, and the socket is then asked which one it got.
    if (port_ == 0) {
        ENetAddress bound{};
        if (enet_socket_get_address(host_->socket, &bound) == 0) port_ = bound.port;
    }
    log_.Info("Room server listening on " + bindAddress + ":" + std::to_string(port_) + ".");
    return true;
}

void EnetServerHost::Service(int timeoutMs) {
    if (!host_) return;
    ENetEvent event;
    // The wait happens at most once, here. The loop then takes events that are already queued
    // without waiting again, and the flush sends all the answers together.
    int got = enet_host_service(host_, &event, static_cast<enet_uint32>(timeoutMs));
    while (got > 0) {
        HandleEvent(&event);
        got = enet_host_check_events(host_, &event);
    }
    enet_host_flush(host_);
}

void EnetServerHost::Run(const std::function<bool()>& keepRunning, std::chrono::microseconds tick,
                         const std::function<void()>& afterTick) {
    auto next = std::chrono::steady_clock::now();
    while (keepRunning()) {
        // No waiting here, since the sleep below sets the pace.
        Service(0);
        if (afterTick) afterTick();
        next += tick;
        const auto now = std::chrono::steady_clock::now();
        // If the next tick was due at 10 ms and it is already 15 ms, the schedule restarts from 15
        // ms and the next round begins at once.
        if (next < now) next = now;  // a slow tick is not made up for with a burst
        std::this_thread::sleep_until(next);
    }
}

void EnetServerHost::HandleEvent(void* raw) {
    ENetEvent& event = *static_cast<ENetEvent*>(raw);
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            // The peer enters peers_ only after Connect returns, so a message sent to this id from
            // inside that call would find no peer and be dropped.
            ConnectionId id = core_.Connect(AddressText(event.peer->address));
            event.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
            peers_[id] = event.peer;
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            auto id = static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(event.peer->data));
            // 0 stands for a peer without a connection (null data), so the core's ids must never
            // be 0. The packet is freed in either case.
            if (id != 0) core_.Receive(id, event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            auto id = static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(event.peer->data));
            event.peer->data = nullptr;
            if (id != 0) {
                // Removed before the core is told, so that nothing it sends in response goes to
                // the dead peer.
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
    // Messages are compared by address, not content. A message for 30 connections is encoded into
    // one packet that ENet counts 30 references to; a new message or another delivery first lets
    // go of the old packet.
    if (message != lastMessage_ || delivery != lastDelivery_ || !lastPacket_) {
        EndOfBatch();
        lastPacket_ = MakePacket(*message, delivery);
        lastMessage_ = message;
        lastDelivery_ = delivery;
    }
    // A failed send needs no cleanup here: if no peer took the packet, EndOfBatch frees it.
    enet_peer_send(it->second, ChannelOf(delivery), lastPacket_);
}

void EnetServerHost::EndOfBatch() {
    // A packet that went to no peer has no owner in ENet.
    if (lastPacket_ && lastPacket_->referenceCount == 0) enet_packet_destroy(lastPacket_);
    // Must be forgotten before ENet sends again, since ENet frees a packet once its last peer is
    // done with it and the pointer would dangle.
    lastPacket_ = nullptr;
    lastMessage_.reset();
}

// Messages already queued for the peer still go out before the disconnect, so a refusal sent just
// before reaches the client. The peers_ entry stays until then.
void EnetServerHost::Close(ConnectionId connection, DisconnectCause cause) {
    auto it = peers_.find(connection);
    if (it == peers_.end()) return;
    // The core hears of it when ENet reports the disconnect.
    enet_peer_disconnect_later(it->second, static_cast<enet_uint32>(cause));
}

void EnetServerHost::Shutdown() {
    if (!host_) return;
    // The flush below may free the shared packet, so it is let go first.
    EndOfBatch();
    for (auto& [id, peer] : peers_)
        enet_peer_disconnect(peer, static_cast<enet_uint32>(DisconnectCause::ServerShutdown));
    enet_host_flush(host_);
    // Let the notices go out and the acknowledgements come back, briefly.
    for (int i = 0; i < 20 && !peers_.empty(); ++i) Service(10);
    // These peers did not acknowledge within the 20 rounds of up to 10 ms. A reset raises no ENet
    // event, so the core is told directly.
    for (auto& [id, peer] : peers_) {
        enet_peer_reset(peer);
        core_.Disconnect(id);
    }
    peers_.clear();
}

}  // namespace platform::net
