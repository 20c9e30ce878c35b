#pragma once

#include <vector>

#include "platform/net/protocol/Types.h"
#include "platform/net/server/ServerOutput.h"

namespace platform::net {

// A client's link to a room server. Polled from the frame; never calls back.
class ClientTransport {
public:
    struct Event {
        enum class Kind { Connected, Message, Disconnected };
        Kind kind = Kind::Message;
        Bytes data;
        DisconnectCause cause = DisconnectCause::None;
        bool local = false;  // made by the client itself (its own disconnect), not by the link
    };

    virtual ~ClientTransport() = default;
    // Starts connecting; a Connected or a Disconnected(ConnectFailed) event follows.
    virtual void Connect() = 0;
    virtual void Send(const Bytes& message, Delivery delivery) = 0;
    // Appends what arrived since the last poll, in arrival order.
    virtual void Poll(std::vector<Event>& out) = 0;
    // Pushes queued sends onto the wire.
    virtual void Flush() {}
    // Closes the link; no events follow.
    virtual void Disconnect() = 0;
};

}  // namespace platform::net
