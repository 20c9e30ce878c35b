#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "support/RoomOfWorlds.h"

namespace test_support {

// A bare network object that only takes room in the room's cache of objects. Register it on every
// device and in the server's registry of a test that fills the room.
inline constexpr const char* kCacheFiller = "Filler";

inline void RegisterCacheFiller(platform::World& world) {
    world.Templates().Register(kCacheFiller, [](platform::GameObject& r) { r.AddComponent<platform::net::NetworkView>(); });
}

// Device `device` makes fillers until the room's cache is at its bound: the one that did not fit was
// refused and is gone. The fillers kept.
inline std::vector<platform::Ref<platform::GameObject>> FillRoomCache(RoomOfWorlds& room, int device) {
    std::vector<platform::Ref<platform::GameObject>> kept;
    for (int n = 0; n < 200; ++n) {
        platform::Ref<platform::GameObject> filler;
        {
            platform::World::Scope scope(room.World(device));
            filler = room.Client(device).Instantiate(kCacheFiller, glm::vec3(0));
        }
        room.Step(1);
        if (!filler) return kept;
        kept.push_back(filler);
    }
    ADD_FAILURE() << "the room kept every filler";
    return kept;
}

// One filler of `device` leaves the room, making room for one more object.
inline void FreeRoomCache(RoomOfWorlds& room, int device, std::vector<platform::Ref<platform::GameObject>>& fillers) {
    platform::World::Scope scope(room.World(device));
    room.Client(device).Destroy(fillers.back().Get());
    fillers.pop_back();
}

}  // namespace test_support
