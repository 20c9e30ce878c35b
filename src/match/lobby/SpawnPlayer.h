#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

// The older spawner: the character appears at one of the first `nbrSpawner` spawn points, drawn at
// random, on the plane z = 3.
class SpawnPlayer : public platform::Component {
public:
    static constexpr float kSpawnDepth = 3.0f;

    std::string playerPrefabs;                              // the character's template
    std::vector<platform::Ref<platform::Transform>> Spawn;  // the spawn points
    int nbrSpawner = 1;  // how many points to choose among; becomes the chosen index

    void Start() override;
};
