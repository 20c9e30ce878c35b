#pragma once

#include "platform/core/World.h"

namespace platform {

// Starts awaited work as `owner`'s own: its continuations are dropped if the owner is destroyed before
// they come due, so work that touches the component after an await never runs on a dead object.
template <class F>
auto StartAsOwner(Component& owner, F&& makeTask) -> decltype(makeTask()) {
    decltype(makeTask()) task;
    owner.world().RunAs(&owner, [&] { task = makeTask(); });
    return task;
}

}  // namespace platform
