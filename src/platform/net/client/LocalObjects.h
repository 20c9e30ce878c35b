#pragma once

#include <string>

namespace platform {
class GameObject;
class World;
}  // namespace platform

namespace platform::net {

class NetworkView;

// Whether an object with this network view (none: not networked) belongs to this client: the view is
// this client's, or it has no id yet (a local copy of a networked template), or there is no view.
bool IsThisClients(const NetworkView* view);

// The first active object with `tag`, in creation order, that belongs to this client: its network view
// is this client's, or it is not networked at all. Remote copies of other clients' objects are skipped,
// so in a room "the player" is this device's own character. nullptr until such an object exists.
GameObject* FindLocalWithTag(World& world, const std::string& tag);

}  // namespace platform::net
