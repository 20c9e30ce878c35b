/*
 * Runs a client's link as an ENet host with a single peer, and holds the start-up, packet and
 * channel helpers. Connect creates host and peer, Poll drives ENet and turns its events into
 * transport events, and Disconnect tears both down. A null host_ means there is no link, so the
 * other calls test it or peer_ first. Failures inside Connect wait in early_ until the next Poll.
 */
#include "platform/net/transport/Enet.h"

#include <enet/enet.h>

#include <mutex>

namespace platform::net {

// ENet copies the bytes, so the message may go away afterwards. The packet belongs to the caller
// until a send succeeds.
ENetPacket* MakePacket(const Bytes& message, Delivery delivery) {
    const enet_uint32 flags = delivery == Delivery::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    return enet_packet_create(message.data(), message.size(), flags);
}

uint8_t ChannelOf(Delivery delivery) { return delivery == Delivery::Reliable ? kReliableChannel : kStreamChannel; }

bool EnsureEnet(std::string& error) {
    static std::once_flag once;
    static int result = -1;
    // The result is kept, so a failed start is not tried again: later calls report the same
    // failure.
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
    // Must come before any failure is queued, because Disconnect also empties early_.
    Disconnect();
    auto fail = [this](const std::string&) {
        early_.push_back(Event{Event::Kind::Disconnected, {}, DisconnectCause::ConnectFailed});
    };
    std::string error;
    if (!EnsureEnet(error)) return fail(error);
    ENetAddress address{};
    if (enet_address_set_host(&address, hostName_.c_str()) != 0) return fail("unknown host");
    address.port = port_;
    // A null address makes a host that accepts no incoming connects; the zeros leave bandwidth
    // unlimited.
    host_ = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (!host_) return fail("no client host");
    peer_ = enet_host_connect(host_, &address, kChannelCount, 0);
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
    // Messages sent before Poll has seen the connect event are dropped, not queued.
    if (!peer_ || !connected_) return;
    ENetPacket* packet = MakePacket(message, delivery);
    // ENet takes the packet only when the send succeeds; otherwise it would leak here.
    if (enet_peer_send(peer_, ChannelOf(delivery), packet) != 0) enet_packet_destroy(packet);
}

void EnetClientTransport::Poll(std::vector<Event>& out) {
    for (auto& e : early_) out.push_back(std::move(e));
    early_.clear();
    if (!host_) return;
    ENetEvent event;
    // The disconnect case destroys the host inside this loop, hence the repeated test of host_.
    // The zero timeout keeps the frame from waiting.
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
                // ENet passes on the number the server gave when disconnecting, and 0 for a
                // timeout. Zero or a number past the last known cause therefore stays Timeout,
                // while a link that never connected gives ConnectFailed whatever the number.
                DisconnectCause cause = DisconnectCause::Timeout;
                if (!connected_) {
                    cause = DisconnectCause::ConnectFailed;
                } else if (event.data > 0 &&
                           event.data <= static_cast<enet_uint32>(kLastDisconnectCause)) {
                    cause = static_cast<DisconnectCause>(event.data);
                }
                out.push_back(Event{Event::Kind::Disconnected, {}, cause});
                peer_ = nullptr;
                connected_ = false;
                // The peer lives in the host's memory, so both pointers are cleared together.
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
        // Disconnect reports nothing itself, so the failure event is added by hand.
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
    // Sends the notice at once without awaiting an answer, since the host is destroyed next.
    if (peer_) enet_peer_disconnect_now(peer_, static_cast<enet_uint32>(DisconnectCause::ClientRequest));
    enet_host_destroy(host_);
    host_ = nullptr;
    peer_ = nullptr;
    connected_ = false;
}

}  // namespace platform::net
