#pragma once

#include <string>

#include "platform/net/client/NetworkedComponent.h"

// Placed at the spawn position of the game scene: each client creates its own character there by
// network instantiation, and the character respawns there.
class SpawnPlayers2 : public platform::net::NetworkedComponent {
public:
    std::string playerPrefab;                                  // the character's template
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;  // authored, unused

    void Start() override;
};
