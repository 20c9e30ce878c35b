#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/net/server/ServerConfig.h"

typedef struct _ENetHost ENetHost;

namespace platform::net {

// Keeps a burst of connects from taking a server's connection slots: one source address holds at most
// maxHalfOpenPerAddress connects that are not completed (more are dropped before ENet sees them), and
// a connect not completed within halfOpenTimeoutMs gives its slot back.
class EnetConnectGuard {
public:
    EnetConnectGuard(const ServerLimits& limits, Log& log) : limits_(limits), log_(log) {}

    // Guards `host` while the guard is current (see Scope).
    void Attach(ENetHost* host);
    // Gives back the slots of connects that took too long; cheap when nothing is due.
    void Sweep();

    // The guard that ENet's receive hook of this thread consults, for the length of a service call.
    class Scope {
    public:
        explicit Scope(EnetConnectGuard& guard);
        ~Scope();

    private:
        EnetConnectGuard* previous_;
    };

private:
    using Clock = std::chrono::steady_clock;
    static int Intercept(ENetHost* host, void* event);
    // False when the datagram just received is a connect the address has no room for.
    bool Admit();
    void ReportDropped(Clock::time_point now);

    const ServerLimits& limits_;
    Log& log_;
    ENetHost* host_ = nullptr;
    std::vector<Clock::time_point> halfOpenSince_;  // per connection slot; the epoch when not half-open
    Clock::time_point nextSweep_{};
    size_t dropped_ = 0;
    std::string droppedFrom_;
    Clock::time_point droppedSince_{};
};

}  // namespace platform::net
