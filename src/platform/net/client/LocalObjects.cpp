#include "platform/net/client/LocalObjects.h"

#include "platform/core/World.h"
#include "platform/net/client/NetworkView.h"

namespace platform::net {

bool IsThisClients(const NetworkView* view) {
    // A view without an id is a local copy of a networked template: it is this client's too.
    return !view || view->ViewId() == 0 || view->IsMine();
}

GameObject* FindLocalWithTag(World& world, const std::string& tag) {
    for (GameObject* candidate : world.FindGameObjectsWithTag(tag)) {
        if (IsThisClients(candidate->GetComponent<NetworkView>())) return candidate;
    }
    return nullptr;
}

}  // namespace platform::net
