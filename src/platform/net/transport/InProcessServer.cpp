/*
 * Connects clients to a RoomServer core in the same process by plain calls. A client's Send runs
 * the core on the caller's stack, and the core's answers land in the receivers' inboxes until they
 * Poll. Client and server share a Link, which the client owns and the server holds weakly. inCore_
 * marks a running core call, so that closed connections are reported back only after it returns.
 */
#include "platform/net/transport/InProcessServer.h"

namespace platform::net {

class InProcessClientTransport : public ClientTransport {
public:
    explicit InProcessClientTransport(std::shared_ptr<InProcessServer> server) : server_(std::move(server)) {}
    ~InProcessClientTransport() override { Disconnect(); }

    void Connect() override {
        Disconnect();
        // A fresh Link for every connect keeps leftover events of the previous connection out of
        // the new inbox.
        link_ = std::make_shared<InProcessServer::Link>();
        server_->Open(link_);
    }
    void Send(const Bytes& message, Delivery) override {
        if (link_ && link_->open) server_->Deliver(link_->id, message);
    }
    void Poll(std::vector<Event>& out) override {
        if (!link_) return;
        while (!link_->inbox.empty()) {
            out.push_back(std::move(link_->inbox.front()));
            link_->inbox.pop_front();
        }
    }
    void Disconnect() override {
        if (!link_) return;
        // When the server closed the link, `open` is already false and the core hears of it
        // through closing_, so it is not told twice.
        if (link_->open) server_->Drop(link_->id);
        link_.reset();
    }

private:
    std::shared_ptr<InProcessServer> server_;
    std::shared_ptr<InProcessServer::Link> link_;
};

std::shared_ptr<InProcessServer> InProcessServer::Create(ServerConfig config, bool logOutput) {
    auto server = std::shared_ptr<InProcessServer>(new InProcessServer(logOutput));
    ServerOutput& output = *server;
    // The core needs a reference to its output, so it can be built only once the server object
    // exists.
    server->core_ = std::make_unique<RoomServer>(std::move(config), output, server->log_);
    return server;
}

InProcessServer::InProcessServer(bool logOutput) {
    log_.SetOutputEnabled(logOutput);
    log_.SetPrefix("[room server] ");
}

InProcessServer::~InProcessServer() = default;

std::unique_ptr<ClientTransport> InProcessServer::CreateClientTransport() {
    return std::make_unique<InProcessClientTransport>(shared_from_this());
}

ConnectionId InProcessServer::Open(const std::shared_ptr<Link>& link) {
    link->id = core_->Connect("in-process");
    link->open = true;
    // Registered after the core's Connect, so Connected is the first event in the inbox.
    links_[link->id] = link;
    link->inbox.push_back(
        ClientTransport::Event{ClientTransport::Event::Kind::Connected, {}, DisconnectCause::None});
    return link->id;
}

void InProcessServer::Deliver(ConnectionId connection, const Bytes& message) {
    inCore_ = true;
    core_->Receive(connection, message.data(), message.size());
    inCore_ = false;
    // EndOfBatch calls made by the core itself return early while inCore_ is set; this one does
    // the pending closes.
    EndOfBatch();
}

void InProcessServer::Drop(ConnectionId connection) {
    // Unlinked first, so what the core sends while removing the connection no longer reaches it.
    links_.erase(connection);
    inCore_ = true;
    core_->Disconnect(connection);
    inCore_ = false;
    EndOfBatch();
}

void InProcessServer::Send(ConnectionId connection, const SharedBytes& message, Delivery) {
    auto it = links_.find(connection);
    if (it == links_.end()) return;
    if (auto link = it->second.lock(); link && link->open) {
        link->inbox.push_back(ClientTransport::Event{ClientTransport::Event::Kind::Message, *message, {}});
    }
}

void InProcessServer::Close(ConnectionId connection, DisconnectCause cause) {
    auto it = links_.find(connection);
    if (it == links_.end()) return;
    if (auto link = it->second.lock()) {
        // Stops further sends in both directions, while messages already in the inbox stay ahead
        // of the Disconnected event and are still read.
        link->open = false;
        link->inbox.push_back(ClientTransport::Event{ClientTransport::Event::Kind::Disconnected, {}, cause});
    }
    links_.erase(it);
    closing_.push_back(connection);
}

void InProcessServer::EndOfBatch() {
    if (inCore_) return;
    // Connections the core closed leave it only now, outside the call that closed them.
    while (!closing_.empty()) {
        ConnectionId id = closing_.back();
        // Taken off before the call, because Disconnect may make the core close more connections,
        // which Close appends to closing_.
        closing_.pop_back();
        inCore_ = true;
        core_->Disconnect(id);
        inCore_ = false;
    }
}

}  // namespace platform::net
