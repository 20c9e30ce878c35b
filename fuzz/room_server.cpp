// Fuzzes the room server's message handling: scripts of messages from up to eight connections, with
// connections coming and going and the clock moving. Beyond the sanitizers, it checks that everything
// the server sends decodes, and that the room caches' byte counts add up to nothing once all are gone.
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#include "FuzzScript.h"
#include "platform/net/server/RoomServer.h"

using namespace platform;
using namespace platform::net;

namespace {

class CheckedOutput : public ServerOutput {
public:
    std::vector<ConnectionId> closed;
    void Send(ConnectionId, const SharedBytes& message, Delivery) override {
        std::string error;
        if (!msg::Decode<msg::ServerMessage>(message->data(), message->size(), error)) std::abort();
    }
    void Close(ConnectionId connection, DisconnectCause) override { closed.push_back(connection); }
};

ServerConfig FuzzConfig(double& now) {
    ServerConfig config;
    config.registry.templates = {"Player", "Enemy"};
    config.registry.methods = {"SetSkin", "Hit", "Note"};
    config.limits.maxCachedEventsPerRoom = 64;
    config.limits.maxCachedBytesPerRoom = 4096;
    config.limits.maxCachedBytesPerPlayer = 2048;
    config.limits.maxCachedBytesTotal = 6000;
    config.limits.maxBadMessages = 8;
    config.clock = [&now] { return now; };
    return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    double now = 0;
    Log log;
    log.SetOutputEnabled(false);
    CheckedOutput out;
    RoomServer server(FuzzConfig(now), out, log);
    std::array<ConnectionId, 8> connections{};
    fuzz::ScriptReader script(data, size);
    fuzz::Step step;
    while (script.Next(step)) {
        const int slot = (step.control >> 2) & 7;
        ConnectionId& c = connections[slot];
        switch (static_cast<fuzz::ServerStep>(step.control & 3)) {
            case fuzz::ServerStep::Message:
                if (c == 0) c = server.Connect("fuzz");
                server.Receive(c, step.data, step.size);
                break;
            case fuzz::ServerStep::Disconnect:
                if (c != 0) server.Disconnect(c);
                c = 0;
                break;
            case fuzz::ServerStep::Wait:
                now += step.size > 0 ? step.data[0] * 0.25 : 1.0;
                break;
            default:
                break;
        }
        // A connection the server closed leaves once the call is over, as on a transport.
        for (ConnectionId closed : std::exchange(out.closed, {})) {
            server.Disconnect(closed);
            for (auto& held : connections) {
                if (held == closed) held = 0;
            }
        }
        log.Clear();
    }
    for (ConnectionId c : connections) {
        if (c != 0) server.Disconnect(c);
    }
    if (server.CachedBytes() != 0 || server.RoomCount() != 0) std::abort();
    return 0;
}
