/*
 * Fetches the NetworkClient service from the component's world on each call, caching nothing.
 */
#include "platform/net/client/NetworkedComponent.h"

#include "platform/core/World.h"
#include "platform/net/client/NetworkClient.h"

namespace platform::net {

NetworkClient& NetworkedComponent::Network() const { return world().GetService<NetworkClient>(); }

}  // namespace platform::net
