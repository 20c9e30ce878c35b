#pragma once

#include <deque>
#include <memory>
#include <unordered_map>

#include "platform/log/Log.h"
#include "platform/net/server/RoomServer.h"
#include "platform/net/transport/ClientTransport.h"

namespace platform::net {

// A room server inside this process: several Worlds connect to one server core through queues.
// Delivery is deterministic: a client's message is handled when it is sent, and what the server
// answers waits in each receiver's queue until that receiver polls.
class InProcessServer : public std::enable_shared_from_this<InProcessServer>, private ServerOutput {
public:
    static std::shared_ptr<InProcessServer> Create(ServerConfig config, bool logOutput = false);
    ~InProcessServer() override;

    std::unique_ptr<ClientTransport> CreateClientTransport();
    RoomServer& Core() { return *core_; }
    Log& GetLog() { return log_; }

private:
    friend class InProcessClientTransport;
    struct Link {
        ConnectionId id = 0;
        bool open = false;
        std::deque<ClientTransport::Event> inbox;
    };

    explicit InProcessServer(bool logOutput);
    void Send(ConnectionId connection, const SharedBytes& message, Delivery delivery) override;
    void Close(ConnectionId connection, DisconnectCause cause) override;
    void EndOfBatch() override;

    ConnectionId Open(const std::shared_ptr<Link>& link);
    void Deliver(ConnectionId connection, const Bytes& message);
    void Drop(ConnectionId connection);

    Log log_;
    std::unique_ptr<RoomServer> core_;
    std::unordered_map<ConnectionId, std::weak_ptr<Link>> links_;
    std::vector<ConnectionId> closing_;  // closed by the core, reported back after its call returns
    bool inCore_ = false;
};

}  // namespace platform::net
