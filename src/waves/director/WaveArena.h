#pragma once

#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

class WaveSpawner;

// The game scene's side of the wave director. The director is a room object made while its client is
// still in the lobby, so it cannot be authored with the game scene's points; the scene carries them
// here and hands them over when both exist, whichever of the two starts first.
class WaveArena : public platform::Component {
public:
    std::vector<platform::Ref<platform::Transform>> spawnPoints;
    platform::Ref<platform::Transform> wave5BossSpawner;
    platform::Ref<platform::Transform> bigMonsterSpawner;
    std::vector<platform::Ref<platform::Transform>> boxPositions;
    platform::Ref<platform::AudioSource> audioSourceStartRound;
    platform::Ref<platform::AudioSource> audioSourceStopRound;

    void ApplyTo(WaveSpawner& director) const;
    void Start() override;
};
