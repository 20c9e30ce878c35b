/*
 * Measures how long a timestamped packet takes from one ENet client through a forwarding relay to
 * another, as a median and a 99th percentile. Measure runs the relay on a thread of its own and
 * the clients on the calling thread, all in one process, so that both ends read the same clock.
 * Clients are grouped in fours by the order in which the relay sees them connect. Sending starts
 * once all are connected, and only packets stamped inside the measured interval count. The relay
 * thread is stopped and joined before either host is destroyed.
 */
#pragma once

// The floor under the room server's delivery times: a bare ENet relay on loopback that passes each
// datagram on to the other three peers of its room without decoding anything, and probe clients that
// send timestamps at the rates of the room server's benchmark, waiting on their socket the same way.
#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace relay_floor {

inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// In seconds; both stay 0 when the relay could not be created or no sample was taken.
struct Floor {
    double p50 = 0, p99 = 0;
};

// R rooms of four peers on one relay thread and one probe thread; latencies of the sends made inside
// the measured seconds.
inline Floor Measure(int rooms, double seconds) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    // Port 0 lets the system choose; the chosen port is read back from the socket below for the
    // clients to connect to.
    address.port = 0;
    const size_t peers = static_cast<size_t>(rooms) * 4;
    ENetHost* relay = enet_host_create(&address, peers, 2, 0, 0);
    if (!relay) return {};
    ENetAddress bound{};
    enet_socket_get_address(relay->socket, &bound);
    address.port = bound.port;
    std::atomic<bool> stop{false};
    std::thread relayThread([&] {
        std::vector<ENetPeer*> members(peers, nullptr);
        size_t joined = 0;
        ENetEvent event;
        while (!stop.load()) {
            // Waits at most 10 ms, so that an idle relay still notices stop.
            int got = enet_host_service(relay, &event, 10);
            while (got > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT && joined < peers) {
                    // The index itself is kept in the pointer field. Index 0 looks like a null
                    // pointer but is the first member.
                    event.peer->data = reinterpret_cast<void*>(joined);
                    members[joined++] = event.peer;
                } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    const size_t self = reinterpret_cast<size_t>(event.peer->data);
                    // Integer division finds the start of the room: member 6 gives 6 / 4 * 4 = 4,
                    // so its packet goes to 4, 5 and 7.
                    const size_t first = self / 4 * 4;
                    for (size_t i = first; i < first + 4; ++i) {
                        if (i != self && members[i]) enet_peer_send(members[i], event.channelID, event.packet);
                    }
                    // The members share one packet, which ENet counts and frees after its last
                    // use. With no send accepted the count is 0 and it must be freed here.
                    if (event.packet->referenceCount == 0) enet_packet_destroy(event.packet);
                }
                got = enet_host_check_events(relay, &event);
            }
            enet_host_flush(relay);
        }
    });

    ENetHost* probe = enet_host_create(nullptr, peers, 2, 0, 0);
    std::vector<ENetPeer*> clients;
    for (size_t i = 0; i < peers; ++i) clients.push_back(enet_host_connect(probe, &address, 2, 0));
    std::vector<double> nextPose(peers), nextCall(peers), latencies;
    size_t connected = 0;
    // The second before begin leaves time to connect and warm up.
    const double begin = Now() + 1.0, end = begin + seconds;
    // Spreads the first sends over 0.1 s in ten steps: client 3 starts 0.03 s in, and so does
    // client 13.
    for (size_t i = 0; i < peers; ++i) nextPose[i] = nextCall[i] = Now() + 0.1 * (static_cast<double>(i % 10) / 10.0);
    ENetEvent event;
    // The extra 0.3 s lets the last measured packets arrive.
    while (Now() < end + 0.3) {
        double due = *std::min_element(nextPose.begin(), nextPose.end());
        due = std::min(due, *std::min_element(nextCall.begin(), nextCall.end()));
        // Waits for the next send or 5 ms, whichever is sooner. Rounding up turns 2.3 ms into 3,
        // and an overdue send waits 0.
        const int waitMs = static_cast<int>(std::ceil(std::clamp(due - Now(), 0.0, 0.005) * 1000));
        int got = enet_host_service(probe, &event, static_cast<enet_uint32>(waitMs));
        while (got > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) ++connected;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                double sentAt = 0;
                if (event.packet->dataLength >= sizeof sentAt) std::memcpy(&sentAt, event.packet->data, sizeof sentAt);
                // A packet too short for a timestamp leaves sentAt at 0, before begin, and is not
                // counted.
                if (sentAt >= begin && sentAt < end) latencies.push_back(Now() - sentAt);
                enet_packet_destroy(event.packet);
            }
            got = enet_host_check_events(probe, &event);
        }
        const double now = Now();
        for (size_t i = 0; i < peers && connected == peers; ++i) {
            const bool pose = now >= nextPose[i], call = now >= nextCall[i];
            if (!pose && !call) continue;
            unsigned char bytes[40] = {0};
            std::memcpy(bytes, &now, sizeof now);
            if (pose) {
                // Steps from the planned time, not from now, so a late send does not lower the
                // rate.
                nextPose[i] += 0.05;
                enet_peer_send(clients[i], 1, enet_packet_create(bytes, sizeof bytes, 0));
            }
            if (call) {
                nextCall[i] += 0.1;
                enet_peer_send(clients[i], 0, enet_packet_create(bytes, 24, ENET_PACKET_FLAG_RELIABLE));
            }
        }
        enet_host_flush(probe);
    }
    stop = true;
    relayThread.join();
    enet_host_destroy(probe);
    enet_host_destroy(relay);
    Floor floor;
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        floor.p50 = latencies[latencies.size() / 2];
        // With 150 samples p50 is the one at index 75 and p99 the one at index 148; the bound
        // keeps the index inside the list.
        floor.p99 = latencies[std::min(latencies.size() - 1, static_cast<size_t>(latencies.size() * 0.99))];
    }
    return floor;
}

}  // namespace relay_floor
