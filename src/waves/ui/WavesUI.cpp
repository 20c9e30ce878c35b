#include "waves/ui/WavesUI.h"

#include <string>

#include "platform/core/World.h"
#include "waves/director/WaveSpawner.h"

void WavesUI::Start() {
    text = GetComponent<platform::Text>();
    // Looked up once: a director that arrives later is not shown, and the authored text stays.
    waveSpawner = world().FindObjectOfType<WaveSpawner>();
}

void WavesUI::Update() {
    const WaveSpawner* director = waveSpawner.Get();
    platform::Text* label = text.Get();
    if (!director || !label) return;
    if (isWavesData) {
        label->text = std::string("WAVE: ").append(std::to_string(director->currentWave + 1));
    } else {
        label->text = std::string("Enemies ")
                          .append(std::to_string(director->enemiesRemaining))
                          .append(" / ")
                          .append(std::to_string(director->totalEnemiesWave));
    }
}
