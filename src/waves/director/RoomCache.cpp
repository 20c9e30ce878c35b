/*
 * Uses the view id to tell room objects from local ones, and picks a network or a local destroy
 * accordingly.
 */
#include "waves/director/RoomCache.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"

using namespace platform;

bool IsKeptByTheRoom(const GameObject& object) {
    // An object without a view, or with an id below kViewsPerActor, counts as local.
    const auto* view = object.GetComponent<net::NetworkView>();
    return view && view->ViewId() >= net::kViewsPerActor;
}

bool RemoveFromRoom(GameObject& object) {
    World& world = object.world();
    if (!IsKeptByTheRoom(object)) {
        world.Destroy(&object);
        return true;
    }
    auto& client = world.GetService<net::NetworkClient>();
    // Outside the room (it was left this frame) there is no one else to tell.
    if (!client.InRoom()) {
        world.Destroy(&object);
        return true;
    }
    // The view cannot be null here, because IsKeptByTheRoom has already found one.
    if (!object.GetComponent<net::NetworkView>()->IsMine()) return false;
    return client.Destroy(&object);
}
