#pragma once

#include "platform/core/Object.h"
#include "platform/net/client/NetworkedComponent.h"
#include "platform/ui/Graphic.h"

class WaveSpawner;

// The wave label: "WAVE: n" or "Enemies left / total", read from the director every frame.
class WavesUI : public platform::net::NetworkedComponent {
public:
    platform::Ref<platform::Text> text;
    platform::Ref<WaveSpawner> waveSpawner;
    bool isWavesData = false;  // true: the wave number; false: the enemy counts

    void Start() override;
    void Update() override;
};
