#pragma once

#include "platform/net/protocol/Types.h"

namespace platform::net {

enum class Delivery { Reliable, Unreliable };

// Where the room server's messages go: a transport (in-process queues, ENet peers). One encoded
// message may go to many connections, so it is shared rather than copied.
class ServerOutput {
public:
    virtual ~ServerOutput() = default;
    virtual void Send(ConnectionId connection, const SharedBytes& message, Delivery delivery) = 0;
    // Ends a connection from the server's side (a refused handshake).
    virtual void Close(ConnectionId connection, DisconnectCause cause) = 0;
    // Called once after a batch of sends (one incoming message handled), so a transport can flush.
    virtual void EndOfBatch() {}
};

}  // namespace platform::net
