#include "platform/net/client/LocalObjects.h"

#include "platform/core/World.h"
#include "platform/net/client/NetworkView.h"

namespace platform::net {

GameObject* FindLocalWithTag(World& world, const std::string& tag) {
    for (GameObject* candidate : world.FindGameObjectsWithTag(tag)) {
        const auto* view = candidate->GetComponent<NetworkView>();
        // A view without an id is a local copy of a networked template: it is this client's too.
        if (!view || view->ViewId() == 0 || view->IsMine()) return candidate;
    }
    return nullptr;
}

}  // namespace platform::net
