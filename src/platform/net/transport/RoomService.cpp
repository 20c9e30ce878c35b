#include "platform/net/transport/RoomService.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>

namespace platform::net {

RoomService::RoomService(ServerConfig config, RoomServiceOptions options)
    : config_(std::move(config)), options_(std::move(options)) {
    // Bound to every interface with no public address given, the game hosts are announced with none:
    // a client then reaches them at the address it reached the lobby at.
    if (options_.publicAddress.empty() && options_.bindAddress != "0.0.0.0") {
        options_.publicAddress = options_.bindAddress;
    }
}

RoomService::~RoomService() {
    Stop();
    Join();
}

bool RoomService::Start(Log& log) {
    const auto add = [&](ServerRole role, const std::string& id, uint16_t port, const std::string& prefix) {
        auto host = std::make_unique<Host>();
        host->id = id;
        host->log = std::make_unique<Log>();
        host->log->SetPrefix(prefix);
        host->log->SetOutputEnabled(log.OutputEnabled());  // a host is as quiet as the service
        host->directory = options_.directory ? options_.directory(*host->log) : nullptr;
        ServerConfig config = config_;
        config.role = role;
        config.directory = host->directory;
        config.hostId = id;
        // The lobby spreads players evenly, so each game host takes its share of the connections and a
        // quarter more: ENet visits every connection slot of a host at each wake, and slots no one will
        // use would cost time on every delivery. The memory kept for later joiners is shared out
        // exactly, so that it stays bounded over the whole service.
        if (role == ServerRole::Game) {
            const int share = (config_.limits.maxConnections + options_.gameHosts - 1) / options_.gameHosts;
            config.limits.maxConnections = std::min(config_.limits.maxConnections, share + share / 4);
            config.limits.maxCachedBytesTotal = config_.limits.maxCachedBytesTotal / static_cast<size_t>(options_.gameHosts);
        }
        host->server = std::make_unique<EnetServerHost>(std::move(config), *host->log);
        const bool started = host->server->Start(options_.bindAddress, port);
        if (started) host->server->Core().SetAddress(options_.publicAddress, host->server->Port());
        hosts_.push_back(std::move(host));
        return started;
    };
    if (options_.lobby && !add(ServerRole::Lobby, "lobby", options_.lobbyPort, "[roomserver lobby] ")) {
        log.Error("The lobby host could not start.");
        return false;
    }
    for (int i = 0; i < options_.gameHosts; ++i) {
        const std::string id = options_.hostIdPrefix + "-" + std::to_string(i + 1);
        const uint16_t port = options_.firstGamePort ? static_cast<uint16_t>(options_.firstGamePort + i) : 0;
        if (!add(ServerRole::Game, id, port, "[roomserver " + id + "] ")) {
            log.Error("The game host " + id + " could not start.");
            return false;
        }
    }
    return true;
}

void RoomService::Run() {
    running_ = true;
    for (auto& host : hosts_) {
        Host* h = host.get();
        h->thread = std::thread([this, h] {
            pthread_setname_np(pthread_self(), h->id.substr(0, 15).c_str());
            h->server->Run([this] { return !stop_.load(std::memory_order_relaxed); }, [h] { h->log->Clear(); });
            h->server->Shutdown();
            if (h->directory && h->id != "lobby") h->directory->Withdraw(h->id);
        });
    }
}

void RoomService::Stop() { stop_ = true; }

void RoomService::Join() {
    for (auto& host : hosts_) {
        if (host->thread.joinable()) host->thread.join();
    }
    running_ = false;
}

uint16_t RoomService::LobbyPort() const {
    return options_.lobby && !hosts_.empty() ? hosts_.front()->server->Port() : 0;
}

std::vector<uint16_t> RoomService::GamePorts() const {
    std::vector<uint16_t> ports;
    for (size_t i = options_.lobby ? 1 : 0; i < hosts_.size(); ++i) ports.push_back(hosts_[i]->server->Port());
    return ports;
}

double RoomService::CpuSeconds() const {
    double total = 0;
    for (const auto& host : hosts_) {
        clockid_t clock;
        timespec ts{};
        if (!host->thread.joinable()) continue;
        if (pthread_getcpuclockid(const_cast<std::thread&>(host->thread).native_handle(), &clock) != 0) continue;
        if (clock_gettime(clock, &ts) == 0) total += static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
    }
    return total;
}

size_t RoomService::ConnectionCount() const {
    size_t count = 0;
    for (const auto& host : hosts_) count += host->server->Core().ConnectionCount();
    return count;
}

}  // namespace platform::net
