/*
 * Copies the scene's references onto the director. Start covers a director that already exists,
 * and the director's own Start calls ApplyTo for the opposite order; doing both just assigns the
 * same references twice.
 */
#include "waves/director/WaveArena.h"

#include "platform/core/World.h"
#include "waves/director/WaveSpawner.h"

void WaveArena::ApplyTo(WaveSpawner& director) const {
    director.spawnPoints = spawnPoints;
    director.wave5BossSpawner = wave5BossSpawner;
    director.bigMonsterSpawner = bigMonsterSpawner;
    director.boxPositions = boxPositions;
    director.audioSourceStartRound = audioSourceStartRound;
    director.audioSourceStopRound = audioSourceStopRound;
}

void WaveArena::Start() {
    if (WaveSpawner* director = world().FindObjectOfType<WaveSpawner>()) ApplyTo(*director);
}
