/*
 * Compares the sender of the call in progress with the room's current master and logs each
 * refusal.
 */
#include "waves/director/MasterCalls.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"

using namespace platform;

bool SentByMaster(const Component& receiver, const char* method) {
    auto& client = receiver.world().GetService<net::NetworkClient>();
    // Belongs to the call being dispatched, so the check makes sense only inside a remote call's
    // handler.
    const int sender = client.CurrentCallSender();
    net::NetworkRoom* room = client.CurrentRoom();
    // Without a room there is no master to match, and a sender of 0 is always refused.
    if (room && sender != 0 && sender == room->MasterActor()) return true;
    receiver.world().GetLog().Error(std::string("Ignored '").append(method).append("' on '")
                                        .append(receiver.gameObject().GetName()).append("' from actor ")
                                        .append(std::to_string(sender))
                                        .append(": only the master client sends it."));
    return false;
}
