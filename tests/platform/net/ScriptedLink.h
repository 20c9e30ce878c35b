#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "platform/net/protocol/Messages.h"
#include "platform/net/transport/ClientTransport.h"

namespace net_test {

// A client's link to no server: what the test (or a fuzzer) puts in `inbox` arrives at the next poll,
// and what the client sends is kept in `sent`.
struct ScriptedLink {
    std::deque<platform::net::ClientTransport::Event> inbox;
    std::vector<platform::net::Bytes> sent;

    void Arrive(const platform::net::msg::ServerMessage& message) { Arrive(platform::net::msg::Encode(message)); }
    void Arrive(platform::net::Bytes bytes) {
        inbox.push_back({platform::net::ClientTransport::Event::Kind::Message, std::move(bytes), {}});
    }

    // The transport a client makes from its settings' transportFactory.
    static std::unique_ptr<platform::net::ClientTransport> Transport(std::shared_ptr<ScriptedLink> link) {
        class Link : public platform::net::ClientTransport {
        public:
            explicit Link(std::shared_ptr<ScriptedLink> l) : link_(std::move(l)) {}
            void Connect() override { link_->inbox.push_back({Event::Kind::Connected, {}, {}}); }
            void Send(const platform::net::Bytes& message, platform::net::Delivery) override {
                link_->sent.push_back(message);
            }
            void Poll(std::vector<Event>& out) override {
                while (!link_->inbox.empty()) {
                    out.push_back(std::move(link_->inbox.front()));
                    link_->inbox.pop_front();
                }
            }
            void Disconnect() override {}

        private:
            std::shared_ptr<ScriptedLink> link_;
        };
        return std::make_unique<Link>(std::move(link));
    }
};

}  // namespace net_test
