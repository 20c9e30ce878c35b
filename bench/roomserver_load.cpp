// The room server on ENet over loopback under match load: R rooms of 4 clients, each client sending
// 20 pose updates and 10 remote calls per second. The server is the room service of one process: a
// lobby host and kGameHosts game hosts, each on its own thread, waking when traffic arrives; each
// client asks the lobby for its room and moves to the game host that holds it. The clients run on
// other threads. Clients behave like the game: they poll, send and flush
// once per 60 Hz frame. One room in ten is a probe room whose clients wait on their socket the way the
// server does, so that their receipt times are exact: the latency figures come from them. A bare ENet
// relay (each datagram passed on to the other three of its room, nothing decoded) measured the same
// way in the same run gives the floor. Reported per room count: the server's CPU share, players per
// core, the delivery latency percentiles (send to receipt at another client, through the server)
// beside the floor's.
#include <benchmark/benchmark.h>

#include "roomserver_load_floor.h"
#include "support/RunAndReport.h"
#include <enet/enet.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "platform/net/protocol/Messages.h"
#include "platform/net/transport/RoomService.h"

using namespace platform;
using namespace platform::net;

namespace {

constexpr int kClientsPerRoom = 4;
constexpr int kGameHosts = 6;
constexpr double kPosePeriod = 1.0 / 20.0;
constexpr double kCallPeriod = 1.0 / 10.0;
constexpr int kRoomsPerClientHost = 25;
constexpr int kProbeEvery = 10;  // room 0, 10, 20, ... are probe rooms
constexpr auto kGameFrame = std::chrono::microseconds(16667);

// Send stamps and receipt times are compared across threads. That works because they all read the
// same monotonic clock in one process.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A half-open interval of Now() times. Until RunLoad sets the bounds both lie far in the future,
// so no send counts. The bounds are atomic because the client and server threads read them while
// the main thread writes.
struct Window {
    std::atomic<double> start{1e300};
    std::atomic<double> end{1e300};
    bool Contains(double t) const { return t >= start.load() && t < end.load(); }
};

// One client host serving the clients of a few rooms, on its own thread.
class ClientGroup {
public:
    ClientGroup(uint16_t port, const std::vector<int>& rooms, bool probe, const Window& window,
                std::atomic<int>& playing)
        : probe_(probe), window_(window), playing_(playing) {
        host_ = enet_host_create(nullptr, rooms.size() * kClientsPerRoom, kChannelCount, 0, 0);
        // One socket stands for the sockets of a hundred devices: give it their buffers, so that a
        // frame's worth of arrivals is not dropped while the thread sleeps.
        enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
        enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, 4 << 20);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        std::mt19937 random(static_cast<uint32_t>(rooms.front() + 1));
        std::uniform_real_distribution<double> phase(0.0, kCallPeriod);
        address_ = address;
        for (int room : rooms) {
            for (int i = 0; i < kClientsPerRoom; ++i) {
                Client c;
                c.room = room;
                c.index = i;
                c.phase = phase(random);
                clients_.push_back(c);
            }
        }
    }
    ~ClientGroup() {
        if (host_) enet_host_destroy(host_);
    }

    // Game clients poll once per frame, never blocked on the socket; probe clients wait on it until
    // their next send is due, so that they see a delivery when it lands.
    void Run(const std::atomic<bool>& stop) {
        auto next = std::chrono::steady_clock::now();
        while (!stop.load()) {
            // Players arrive a room at a time, not all in one instant.
            for (int i = 0; i < kClientsPerRoom && connected_ < clients_.size(); ++i, ++connected_) {
                Client& c = clients_[connected_];
                c.peer = enet_host_connect(host_, &address_, kChannelCount, 0);
                if (c.peer) c.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(connected_));
            }
            ENetEvent event;
            if (probe_) {
                const int waitMs = static_cast<int>(std::ceil(std::clamp(NextDue() - Now(), 0.0, 0.005) * 1000));
                if (enet_host_service(host_, &event, static_cast<enet_uint32>(waitMs)) > 0) {
                    Handle(event);
                    while (enet_host_check_events(host_, &event) > 0) Handle(event);
                }
                SendDue(Now());
                enet_host_flush(host_);
                continue;
            }
            while (enet_host_service(host_, &event, 0) > 0) Handle(event);
            SendDue(Now());
            enet_host_flush(host_);
            next += kGameFrame;
            const auto now = std::chrono::steady_clock::now();
            if (next < now) next = now;
            std::this_thread::sleep_until(next);
        }
        for (auto& c : clients_) {
            if (c.peer) enet_peer_disconnect_now(c.peer, 0);
        }
        enet_host_flush(host_);
    }

    // Filled by the thread in Run without a lock, so it may be read only after that thread has
    // been joined.
    std::vector<double> latencies;  // seconds, of sends inside the window

private:
    struct Client {
        ENetPeer* peer = nullptr;
        int room = 0;
        int index = 0;
        int actor = 0;
        int viewId = 0;
        bool welcomed = false;
        bool playing = false;
        bool joinAsked = false;
        bool atHost = false;  // moved from the lobby to its room's game host
        std::optional<msg::ClientMessage> askAtHost;
        double phase = 0.0;
        double nextPose = 0.0;
        double nextCall = 0.0;
        // Zero means the room is not known to exist yet. It becomes a time once client 0 is in the
        // room, or after a failure.
        double retryJoinAt = 0.0;
    };

    static std::string RoomName(int room) { return "bench-" + std::to_string(room); }

    // A client's connection moves: to its room's game host, or back to the lobby.
    void Move(Client& c, const ENetAddress& to) {
        if (c.peer) enet_peer_disconnect_now(c.peer, 0);
        c.welcomed = false;
        c.peer = enet_host_connect(host_, &to, kChannelCount, 0);
        if (c.peer) c.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(&c - clients_.data()));
    }

    void Send(Client& c, const msg::ClientMessage& m, Delivery delivery = Delivery::Reliable) {
        if (!c.peer) return;
        Bytes bytes = msg::Encode(m);
        const enet_uint32 flags = delivery == Delivery::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
        const uint8_t channel = delivery == Delivery::Reliable ? kReliableChannel : kStreamChannel;
        if (enet_peer_send(c.peer, channel, packet) != 0) enet_packet_destroy(packet);
    }

    void Handle(ENetEvent& event) {
        Client& c = clients_[reinterpret_cast<uintptr_t>(event.peer->data)];
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            Send(c, msg::Hello{kProtocolVersion,
                               "bench-" + std::to_string(c.room) + "-" + std::to_string(c.index)});
            return;
        }
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            // A connect that failed, or a link dropped while the machine was too busy to answer: a
            // client not playing yet starts over at the lobby.
            if (event.peer == c.peer && !c.playing) {
                c.atHost = false;
                c.askAtHost.reset();
                c.joinAsked = false;
                if (c.retryJoinAt > 0) c.retryJoinAt = Now() + 0.05;
                c.peer = nullptr;
                Move(c, address_);
            }
            return;
        }
        if (event.type != ENET_EVENT_TYPE_RECEIVE) return;
        const double now = Now();
        std::string error;
        auto message = msg::Decode<msg::ServerMessage>(event.packet->data, event.packet->dataLength, error);
        enet_packet_destroy(event.packet);
        if (!message) return;
        if (std::holds_alternative<msg::Welcome>(*message)) {
            c.welcomed = true;
            if (c.askAtHost) {
                Send(c, *c.askAtHost);
                c.askAtHost.reset();
            } else if (c.index == 0) {
                Send(c, msg::CreateRoom{RoomName(c.room), kClientsPerRoom, true, true, {}});
            }
        } else if (auto* host = std::get_if<msg::RoomHost>(&*message)) {
            c.askAtHost = c.index == 0 ? msg::ClientMessage(msg::CreateRoom{host->room, kClientsPerRoom, true, true, {}})
                                       : msg::ClientMessage(msg::JoinRoom{host->room, {}});
            ENetAddress at = address_;
            at.port = static_cast<enet_uint16>(host->port);
            Move(c, at);
            c.atHost = true;
        } else if (auto* joined = std::get_if<msg::RoomJoined>(&*message)) {
            c.actor = joined->actor;
            c.viewId = c.actor * kViewsPerActor + 1;
            Send(c, msg::Instantiate{c.viewId, "BenchAvatar", {}, {1, 0, 0, 0}, false});
            c.playing = true;
            c.nextPose = now + c.phase;
            c.nextCall = now + c.phase;
            playing_.fetch_add(1);
            if (c.index == 0) {
                for (auto& other : clients_) {
                    if (other.room == c.room && other.index != 0) other.retryJoinAt = now;
                }
            }
        } else if (std::holds_alternative<msg::OperationFailed>(*message)) {
            if (c.atHost) {
                Move(c, address_);  // back to the lobby
                c.atHost = false;
            }
            c.joinAsked = false;
            c.retryJoinAt = now + 0.05;
        } else if (auto* synced = std::get_if<msg::Synced>(&*message)) {
            double sentAt = 0;
            Reader in(synced->payload.data(), synced->payload.size());
            in(sentAt);
            if (probe_ && in.Ok() && window_.Contains(sentAt)) latencies.push_back(now - sentAt);
        } else if (auto* called = std::get_if<msg::Called>(&*message)) {
            if (called->args.size() == 1) {
                if (auto* text = std::get_if<std::string>(&called->args[0])) {
                    const double sentAt = std::strtod(text->c_str(), nullptr);
                    if (probe_ && window_.Contains(sentAt)) latencies.push_back(now - sentAt);
                }
            }
        }
    }

    // When the next pose or call of a playing client is due; soon while players still arrive.
    double NextDue() const {
        double due = Now() + 0.001;
        bool any = false;
        for (const auto& c : clients_) {
            if (!c.playing) return Now() + 0.001;
            due = any ? std::min({due, c.nextPose, c.nextCall}) : std::min(c.nextPose, c.nextCall);
            any = true;
        }
        return due;
    }

    void SendDue(double now) {
        for (auto& c : clients_) {
            if (!c.playing) {
                // A creator whose room was made already (it lost its link after) joins it instead.
                if (c.welcomed && !c.joinAsked && c.retryJoinAt > 0 && now >= c.retryJoinAt) {
                    c.joinAsked = true;
                    Send(c, msg::JoinRoom{RoomName(c.room), {}});
                }
                continue;
            }
            if (now >= c.nextPose) {
                c.nextPose += kPosePeriod;
                Bytes payload;
                Writer out(payload);
                Bytes pose;
                Writer poseOut(pose);
                poseOut(glm::vec3(1, 2, 3)), poseOut(glm::quat(1, 0, 0, 0));
                out(now), out(static_cast<uint8_t>(1)), out(pose);
                Send(c, msg::Sync{c.viewId, std::move(payload)}, Delivery::Unreliable);
            }
            if (now >= c.nextCall) {
                c.nextCall += kCallPeriod;
                char stamp[32];
                std::snprintf(stamp, sizeof stamp, "%.7f", now);
                Send(c, msg::Call{c.viewId, "Bench", CallTarget::All, {std::string(stamp)}});
            }
        }
    }

    ENetHost* host_ = nullptr;
    ENetAddress address_{};
    std::vector<Client> clients_;
    size_t connected_ = 0;
    bool probe_;
    const Window& window_;
    std::atomic<int>& playing_;
};

// Times are in seconds and cpuShare is a fraction of one core. ready stays false when the server
// does not start, so zeros from a failed run are not taken for a good result.
struct Result {
    double cpuShare = 0;
    double p50 = 0, p99 = 0;
    double probeDeliveriesPerSecond = 0;
    bool ready = false;
};

Result RunLoad(int rooms, double measureSeconds) {
    Result result;
    Log log;
    log.SetOutputEnabled(false);
    ServerConfig config;
    config.registry.templates = {"BenchAvatar"};
    config.registry.methods = {"Bench"};
    config.limits.maxConnections = std::min(4095, rooms * kClientsPerRoom + 16);
    config.limits.maxHalfOpenPerAddress = config.limits.maxConnections;  // every probe client is on loopback
    RoomServiceOptions options;
    options.gameHosts = kGameHosts;
    auto directory = std::make_shared<InMemoryRoomDirectory>();
    options.directory = [directory](Log&) { return directory; };
    RoomService server(config, options);
    if (!server.Start(log)) return result;
    server.Run();
    Window window;

    std::atomic<bool> stopClients{false};
    std::atomic<int> playing{0};
    std::vector<std::unique_ptr<ClientGroup>> groups;
    for (bool probe : {true, false}) {
        std::vector<int> batch;
        for (int r = 0; r < rooms; ++r) {
            if ((r % kProbeEvery == 0) != probe) continue;
            batch.push_back(r);
            if (static_cast<int>(batch.size()) == kRoomsPerClientHost || r >= rooms - kProbeEvery) {
                groups.push_back(std::make_unique<ClientGroup>(server.LobbyPort(), batch, probe, window, playing));
                batch.clear();
            }
        }
        if (!batch.empty())
            groups.push_back(std::make_unique<ClientGroup>(server.LobbyPort(), batch, probe, window, playing));
    }
    std::vector<std::thread> clientThreads;
    for (auto& g : groups) clientThreads.emplace_back([&g, &stopClients] { g->Run(stopClients); });

    const double readyBy = Now() + 30.0;
    while (playing.load() < rooms * kClientsPerRoom && Now() < readyBy) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.ready = playing.load() == rooms * kClientsPerRoom;
    if (!result.ready) {
        std::fprintf(stderr, "%d of %d clients reached their rooms\n", playing.load(), rooms * kClientsPerRoom);
    }
    const double start = Now() + 1.0;  // a second to settle
    window.end = start + measureSeconds;
    window.start = start;
    while (Now() < start) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double cpuAtStart = server.CpuSeconds();
    while (Now() < window.end.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double serverCpu = server.CpuSeconds() - cpuAtStart;
    while (Now() < window.end.load() + 0.3) std::this_thread::sleep_for(std::chrono::milliseconds(10));

    stopClients = true;
    for (auto& t : clientThreads) t.join();
    server.Stop();
    server.Join();

    std::vector<double> all;
    for (auto& g : groups) all.insert(all.end(), g->latencies.begin(), g->latencies.end());
    std::sort(all.begin(), all.end());
    if (!all.empty()) {
        result.p50 = all[all.size() / 2];
        result.p99 = all[std::min(all.size() - 1, static_cast<size_t>(all.size() * 0.99))];
    }
    result.cpuShare = serverCpu / measureSeconds;
    result.probeDeliveriesPerSecond = static_cast<double>(all.size()) / measureSeconds;
    return result;
}

std::map<int, Result> g_results;

void BM_RoomServerLoad(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    Result result;
    for (auto _ : state) result = RunLoad(rooms, 3.0);
    if (!result.ready) state.SkipWithError("not every client reached its room");
    g_results[rooms] = result;
    state.counters["rooms"] = rooms;
    state.counters["server_cpu_share"] = result.cpuShare;
    state.counters["p50_ms"] = result.p50 * 1000.0;
    state.counters["p99_ms"] = result.p99 * 1000.0;
    state.counters["probe_deliveries_per_s"] = result.probeDeliveriesPerSecond;
}
BENCHMARK(BM_RoomServerLoad)
    ->Arg(100)
    ->Arg(200)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!EnsureEnet(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The floor is measured first, on the same machine in the same run, with ten probe rooms.
    const relay_floor::Floor floor = relay_floor::Measure(10, 3.0);
    return RunBenchmarksAndReport(argc, argv, [&floor] {
        std::printf("Bare ENet relay floor: p50 %.3f ms, p99 %.3f ms\n", floor.p50 * 1000, floor.p99 * 1000);
        for (const auto& [rooms, r] : g_results) {
            const int players = rooms * kClientsPerRoom;
            std::printf("%5d rooms, %5d players: server %.2f cores (%.0f players per core), p50 %.3f ms, p99 %.3f ms"
                        " (floor p50 %.3f ms, p99 %.3f ms)%s\n",
                        rooms, players, r.cpuShare, r.cpuShare > 0 ? players / r.cpuShare : 0.0, r.p50 * 1000,
                        r.p99 * 1000, floor.p50 * 1000, floor.p99 * 1000, r.ready ? "" : "  [not every client joined]");
        }
    });
}
