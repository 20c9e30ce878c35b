/*
 * Picks one spawn point at random in Start and has the network client create the character at that
 * point's x and y, with a fixed depth in place of its z. An empty list or a chosen point that is
 * gone logs an error and ends the spawn, without another draw.
 */
#include "match/lobby/SpawnPlayer.h"

#include <algorithm>

#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/net/client/NetworkClient.h"

void SpawnPlayer::Start() {
    // An authored count outside 1..points would pick a point that isn't there: it is kept in range.
    const int points = static_cast<int>(Spawn.size());
    if (points == 0) {
        platform::Debug::LogError("The spawner has no spawn points; no character is made.");
        return;
    }
    // The clamp needs an upper bound of at least 1, which the check for an empty list ensures.
    // With three points, a count of 5 becomes 3 and a count of 0 becomes 1.
    const int choices = std::clamp(nbrSpawner, 1, points);
    if (choices != nbrSpawner) {
        platform::Debug::LogWarning("The spawner chooses among " + std::to_string(nbrSpawner) + " of " +
                                    std::to_string(points) + " spawn points; it uses " +
                                    std::to_string(choices) + ".");
    }
    nbrSpawner = world().GetRandom().Range(0, choices);
    platform::Transform* point = Spawn[static_cast<size_t>(nbrSpawner)].Get();
    if (!point) {
        platform::Debug::LogError("Spawn point " + std::to_string(nbrSpawner) +
                                  " is gone; no character is made.");
        return;
    }
    const glm::vec3 at = point->GetPosition();
    world().GetService<platform::net::NetworkClient>().Instantiate(playerPrefabs,
                                                                   glm::vec3(at.x, at.y, kSpawnDepth));
}
