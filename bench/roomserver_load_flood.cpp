// The room server's memory under a flood: apps/roomserver runs as its own process, with its default
// limits, and four clients in one room send buffered calls, instantiations and streams as fast as ENet
// takes them for a few seconds. Reported: the server's peak resident memory beside its memory before
// the flood and the configured bounds of what it keeps for later joiners, and what the clients were
// refused.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/protocol/Messages.h"
#include "platform/net/server/ServerConfig.h"
#include "platform/net/transport/Enet.h"
#include "support/RunAndReport.h"

using namespace platform;
using namespace platform::net;

namespace {

// Client 0 creates the room and the other three join it.
constexpr int kClients = 4;
constexpr double kFloodSeconds = 5.0;

// Peak and current resident memory of a process, in bytes (VmHWM and VmRSS).
size_t MemoryOf(pid_t pid, const char* field) {
    // The kernel lists one field per line here, so the text is searched line by line for the one
    // asked for.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The field comes with its colon, and the search from position 0 makes this a test of how
        // the line starts. Skipping one character more passes the tab; stoul skips the blanks and
        // stops before the unit. "VmRSS:   2048 kB" gives 2048 * 1024 = 2097152 bytes.
        if (line.rfind(field, 0) == 0) return std::stoul(line.substr(std::strlen(field) + 1)) * 1024;
    }
    // Zero when the process is gone or has no such field.
    return 0;
}

// apps/roomserver, next to this program, on a free port that it names on standard error.
struct ServerProcess {
    // -1 means that no child is held, which is what Stop goes by.
    pid_t pid = -1;
    uint16_t port = 0;
    bool Start(const std::filesystem::path& self, const std::string& registry) {
        int out[2];
        if (pipe(out) != 0) return false;
        pid = fork();
        if (pid == 0) {
            // Puts the server's standard error on the pipe before the program is replaced, as the
            // parent learns the port from that log.
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            const std::string program = (self.parent_path() / "roomserver").string();
            execl(program.c_str(), program.c_str(), "--port", "0", "--registry", registry.c_str(), nullptr);
            // Reached only when execl fails. It ends the child without running the exit handlers
            // and buffers copied from the parent; the pipe then closes and the parent finds no
            // port.
            _exit(127);
        }
        // The parent must give up its own writing end: with it open, a server that dies early
        // would never bring the end of the log, and the loop below would wait for ever.
        close(out[1]);
        FILE* lines = fdopen(out[0], "r");
        char line[512];
        const std::string marker = "Room server listening on 127.0.0.1:";
        // Blocks until the port is named or the log ends; in the second case port stays 0 and
        // Start answers false.
        while (port == 0 && std::fgets(line, sizeof line, lines)) {
            const char* at = std::strstr(line, marker.c_str());
            if (at) port = static_cast<uint16_t>(std::atoi(at + marker.size()));
        }
        // The rest of its log is read away on a thread, so that the server never blocks on the pipe.
        std::thread([lines] {
            char rest[512];
            while (std::fgets(rest, sizeof rest, lines)) {
            }
            // The thread owns the stream from here on and closes it when the server's end of the
            // pipe closes.
            std::fclose(lines);
        }).detach();
        return port != 0;
    }
    void Stop() {
        if (pid <= 0) return;
        // Asks the server to end, then waits until it has, so that no finished child is left
        // behind. Resetting pid makes a second call do nothing.
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

// One client, driven by what arrives: Poll greets the server and enters the room, and the
// RoomJoined answer sets actor and inRoom. Burst must wait for that, since it works out its view
// ids from actor.
struct Flooder {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    int actor = 0;
    int nextView = 1;
    size_t refused = 0;
    bool inRoom = false;

    void Send(const msg::ClientMessage& m, Delivery delivery = Delivery::Reliable) {
        ENetPacket* packet = MakePacket(msg::Encode(m), delivery);
        // ENet takes the packet over only when the send succeeds; after a failure it still belongs
        // to the caller.
        if (enet_peer_send(peer, ChannelOf(delivery), packet) != 0) enet_packet_destroy(packet);
    }
    void Poll(int index) {
        ENetEvent event;
        // A timeout of 0 never blocks, so one thread can serve the four clients in turn. The same
        // call also carries the connection forward and sends what is queued.
        while (enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                Send(msg::Hello{kProtocolVersion, "flood-" + std::to_string(index)});
                Send(index == 0 ? msg::ClientMessage(msg::CreateRoom{"flood", 4, true, true, {}})
                                : msg::ClientMessage(msg::JoinRoom{"flood", {}}));
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                std::string error;
                auto m = msg::Decode<msg::ServerMessage>(event.packet->data, event.packet->dataLength, error);
                if (m && std::holds_alternative<msg::RoomJoined>(*m)) {
                    actor = std::get<msg::RoomJoined>(*m).actor;
                    inRoom = true;
                } else if (m && std::holds_alternative<msg::OperationFailed>(*m)) {
                    // Any failed operation is answered with another join. A client that asked
                    // before client 0 had created the room thus keeps trying until it is in.
                    Send(msg::JoinRoom{"flood", {}});
                } else if (m && std::holds_alternative<msg::Refused>(*m)) {
                    ++refused;
                }
                // A received packet belongs to the receiver, whatever was decoded from it.
                enet_packet_destroy(event.packet);
            }
        }
    }
    // One burst: buffered calls with long texts, instantiations and a stream update.
    void Burst() {
        const std::string text(1000, 'x');
        // 20 texts of 1000 characters are about 20 kB per client and burst, or 80 kB for a round
        // of all four.
        for (int i = 0; i < 20; ++i) Send(msg::Call{1, "Bench", CallTarget::AllBuffered, {text}});
        // Keeps the ids inside the actor's own range of kViewsPerActor. Numbers start at 1 and
        // stop at kViewsPerActor - 1; after that a burst holds only calls and the stream update.
        // Actor 2 begins with 2 * kViewsPerActor + 1 to + 5.
        for (int i = 0; i < 5 && nextView < kViewsPerActor; ++i) {
            Send(msg::Instantiate{actor * kViewsPerActor + nextView++, "BenchAvatar", {}, {1, 0, 0, 0}, false});
        }
        Bytes payload;
        Writer out(payload);
        out(0.5), out(uint8_t{0});
        // Names the first view this client instantiated, which the loop above has sent by the
        // first burst.
        Send(msg::Sync{actor * kViewsPerActor + 1, payload}, Delivery::Unreliable);
    }
};

// Filled by the benchmark and read by the summary in main once the benchmark has run.
struct Figures {
    size_t idle = 0, peak = 0, refused = 0;
};
Figures g_figures;

void BM_FourClientFlood(benchmark::State& state) {
    // The process id keeps two runs on one machine from sharing a registry file.
    const auto registry = std::filesystem::temp_directory_path() / ("flood-registry-" + std::to_string(getpid()) + ".json");
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the server is started with it.
    std::ofstream(registry) << R"({"templates": ["BenchAvatar"], "methods": ["Bench"]})";
    for (auto _ : state) {
        ServerProcess server;
        // Resolving the running program's own path finds the server beside it from any working
        // directory.
        if (!server.Start(std::filesystem::canonical("/proc/self/exe"), registry.string())) {
            state.SkipWithError("the room server did not start");
            break;
        }
        // A short pause after the server reports its port, before its idle memory is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        g_figures.idle = MemoryOf(server.pid, "VmRSS:");
        std::vector<Flooder> clients(kClients);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = server.port;
        for (auto& c : clients) {
            c.host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
            c.peer = enet_host_connect(c.host, &address, kChannelCount, 0);
        }
        // The time to connect and join counts towards these seconds, so the bursts last slightly
        // less.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kFloodSeconds);
        while (std::chrono::steady_clock::now() < end) {
            for (int i = 0; i < kClients; ++i) {
                clients[i].Poll(i);
                if (clients[i].inRoom) clients[i].Burst();
                // Sends the burst now instead of at the next round's Poll.
                enet_host_flush(clients[i].host);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Must be read before Stop, as the /proc entry goes with the process. VmHWM is a
        // high-water mark, so one reading at the end still holds a peak that has passed.
        g_figures.peak = MemoryOf(server.pid, "VmHWM:");
        for (auto& c : clients) {
            g_figures.refused += c.refused;
            // Notifies the server without waiting for an answer, so the host can be destroyed
            // straight away.
            enet_peer_disconnect_now(c.peer, 0);
            enet_host_destroy(c.host);
        }
        server.Stop();
    }
    std::filesystem::remove(registry);
    state.counters["server_idle_MB"] = g_figures.idle / 1048576.0;
    state.counters["server_peak_MB"] = g_figures.peak / 1048576.0;
    state.counters["refused"] = static_cast<double>(g_figures.refused);
}
// One iteration is a whole flood against a new server. Real time is used because this process
// sleeps between rounds and the server's work is done in another process.
BENCHMARK(BM_FourClientFlood)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    // Comes before the benchmarks, which create ENet hosts.
    if (!EnsureEnet(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return RunBenchmarksAndReport(argc, argv, [] {
        const ServerLimits limits;
        std::printf("Four-client flood: server memory %.1f MB before, %.1f MB at its peak; it keeps at most %.1f MB of "
                    "events per room (%.0f MB over all rooms); %zu requests refused\n",
                    g_figures.idle / 1048576.0, g_figures.peak / 1048576.0, limits.maxCachedBytesPerRoom / 1048576.0,
                    limits.maxCachedBytesTotal / 1048576.0, g_figures.refused);
    });
}
