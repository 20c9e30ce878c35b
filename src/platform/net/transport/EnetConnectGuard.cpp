/*
 * Limits unfinished connects by looking at datagrams before ENet handles them and by sweeping the
 * peer slots afterwards. Attach installs the hook, which acts only while a Scope on the same
 * thread names the guard of that host. Admit then counts the address's half-open peers, and Sweep,
 * called between service calls, frees slots that took too long. Drops are counted and logged in
 * batches.
 */
#include "platform/net/transport/EnetConnectGuard.h"

#include <enet/enet.h>

namespace platform::net {

namespace {
// ENet's hook is a plain function without a user pointer, so it finds its guard here; each thread
// has its own.
thread_local EnetConnectGuard* g_current = nullptr;

// In both states the server has not yet been given a connect event for the peer.
bool HalfOpen(const ENetPeer& peer) {
    return peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || peer.state == ENET_PEER_STATE_CONNECTION_PENDING;
}

std::string HostText(enet_uint32 host) {
    ENetAddress address{};
    address.host = host;
    char text[64] = {0};
    if (enet_address_get_host_ip(&address, text, sizeof text) != 0) return "an unknown address";
    return text;
}
}  // namespace

// Keeping the previous guard lets scopes nest.
EnetConnectGuard::Scope::Scope(EnetConnectGuard& guard) : previous_(g_current) { g_current = &guard; }
EnetConnectGuard::Scope::~Scope() { g_current = previous_; }

void EnetConnectGuard::Attach(ENetHost* host) {
    host_ = host;
    // Indexed like the host's peers, so Sweep can use one index for both.
    halfOpenSince_.assign(host->peerCount, Clock::time_point{});
    host->intercept = [](ENetHost* h, ENetEvent* event) { return Intercept(h, event); };
}

int EnetConnectGuard::Intercept(ENetHost* host, void*) {
    if (!g_current || g_current->host_ != host) return 0;
    return g_current->Admit() ? 0 : 1;  // 1: ENet drops the datagram
}

bool EnetConnectGuard::Admit() {
    // A connect is the first datagram of a peer: it names no peer id yet, and its first command is
    // CONNECT. Anything else goes through untouched.
    const size_t size = host_->receivedDataLength;
    const enet_uint8* data = host_->receivedData;
    if (size < sizeof(enet_uint16)) return true;
    const enet_uint16 peerField = ENET_NET_TO_HOST_16(*reinterpret_cast<const enet_uint16*>(data));
    // Flag and session bits share the field with the peer id. For example, 0x8FFF is the sent-time
    // flag plus 0xFFF, the id that means none assigned yet.
    if ((peerField & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK)) !=
        ENET_PROTOCOL_MAXIMUM_PEER_ID) {
        return true;
    }
    // The sent time is optional, so the first command starts at byte 4 with it and at byte 2
    // without.
    const size_t header = (peerField & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader)
                                                                             : sizeof(enet_uint16);
    if (size <= header) return true;
    if ((data[header] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) return true;

    const enet_uint32 from = host_->receivedAddress.host;
    int halfOpen = 0;
    for (size_t i = 0; i < host_->peerCount; ++i) {
        const ENetPeer& peer = host_->peers[i];
        // Ports are ignored: clients behind one address share its limit.
        if (HalfOpen(peer) && peer.address.host == from) ++halfOpen;
    }
    // With a limit of 32, a connect that finds 31 half-open is admitted and one that finds 32 is
    // dropped.
    if (halfOpen < limits_.maxHalfOpenPerAddress) return true;
    const auto now = Clock::now();
    const std::string address = HostText(from);
    if (address != droppedFrom_ || now - droppedSince_ >= std::chrono::seconds(1)) {
        // Must run before droppedFrom_ changes, or the old count would be logged under the new
        // address.
        ReportDropped(now);
        droppedFrom_ = address;
        droppedSince_ = now;
    }
    ++dropped_;
    return false;
}

void EnetConnectGuard::ReportDropped(Clock::time_point) {
    if (dropped_ == 0) return;
    log_.Warning("Dropped " + std::to_string(dropped_) + " connects from " + droppedFrom_ + ": it has " +
                 std::to_string(limits_.maxHalfOpenPerAddress) + " connects that are not completed.");
    dropped_ = 0;
}

void EnetConnectGuard::Sweep() {
    if (!host_) return;
    const auto now = Clock::now();
    if (now < nextSweep_) return;
    nextSweep_ = now + std::chrono::milliseconds(50);
    const auto timeout = std::chrono::milliseconds(limits_.halfOpenTimeoutMs);
    for (size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer& peer = host_->peers[i];
        auto& since = halfOpenSince_[i];
        if (!HalfOpen(peer)) {
            since = Clock::time_point{};
        } else if (since == Clock::time_point{}) {
            // Time runs from the first sweep that sees the connect: seen at 40 ms with a 1000 ms
            // timeout, it is reset by the first sweep at or after 1040 ms.
            since = now;
        } else if (now - since >= timeout) {
            // A reset frees the slot without notifying the other side or raising a disconnect
            // event.
            enet_peer_reset(&peer);  // never connected: nobody else knows of it
            since = Clock::time_point{};
        }
    }
    // Logs the last batch even when no further drop comes to trigger it.
    if (dropped_ > 0 && now - droppedSince_ >= std::chrono::seconds(1)) ReportDropped(now);
}

}  // namespace platform::net
