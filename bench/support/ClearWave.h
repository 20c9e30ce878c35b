#pragma once

#include <vector>

#include "platform/core/World.h"
#include "platform/net/client/NetworkView.h"
#include "waves/director/WaveSpawner.h"
#include "waves/enemies/EnemyAI.h"

namespace bench_support {

// On the master's device: starts the director's wave and reports all its enemies killed at once, as
// their shooters would, so the room moves on to the next wave.
inline void StartAndClearWave(platform::World& master, WaveSpawner& director) {
    platform::World::Scope scope(master);
    director.StartWave();
    std::vector<platform::Ref<EnemyAI>> spawned = director.enemies;
    for (auto& enemy : spawned) {
        enemy->view->RPC("DestroyResource", platform::net::CallTarget::All);
        director.OnEnemyKilled(enemy->view->ViewId());
    }
}

}  // namespace bench_support
