#pragma once

#include "platform/core/Component.h"
#include "platform/net/protocol/Codec.h"

namespace platform::net {

// A component whose state the controlling client streams to the others: put it on the same object as
// the NetworkView. The client writes every such component of the object into one stream update, in
// component order, at the client's stream rate; the other clients read them back in the same order.
class NetworkSync : public Component {
public:
    // Writes the current state. Return false when nothing changed since the last write; the update
    // is then skipped unless another component of the object changed.
    virtual bool WriteSync(Writer& out) = 0;
    // Reads what WriteSync wrote on the controlling client. `sentAt` is the sender's clock in seconds,
    // `interval` the sender's time since its previous update of this object (0 for the first).
    virtual void ReadSync(Reader& in, double sentAt, double interval) = 0;
};

}  // namespace platform::net
