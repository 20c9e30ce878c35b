#pragma once

#include <memory>

#include "platform/async/Task.h"
#include "platform/net/client/NetworkedComponent.h"
#include "platform/ui/Graphic.h"
#include "player/stats/Stat.h"

class UI_Slides_Logic;
class WaveSpawner;

// The character's health, hunger and thirst: shown on the owner's screen, hurt by enemy attacks,
// healed over time (or, in the needs mode, run down by hunger and thirst), and the player's death: the
// game-over slides, then the best wave and the upgrade points are stored and the player leaves.
class HungerSystem : public platform::net::NetworkedComponent {
public:
    float health = 100.0f;
    float hunger = 100.0f;
    float thrist = 100.0f;
    float maxHunger = 100.0f;
    float maxThrist = 100.0f;
    std::shared_ptr<Stat<float>> MaxHealth;  // the device's Health stat, taken at start

    float hungerTimer = 0.0f, hungerTickDuration = 20.0f;
    float thristTimer = 0.0f, thristTickDuration = 17.0f;
    float healthTimer = 0.0f, healthTickDuration = 10.0f;
    float healthRegenTimer = 0.0f, healthRegenTickDuration = 10.0f;
    bool healOverTime = true;
    float healingRate = 1.5f;
    float healTimer = 0.0f, healDuration = 2.0f;

    platform::Ref<platform::Image> healthBar, hungerBar, thristBar;
    platform::Ref<platform::Text> healthText;
    platform::Ref<platform::GameObject> gameOverScreen;
    platform::Ref<UI_Slides_Logic> EndGameUISlides;
    platform::Ref<WaveSpawner> waveSpawner;
    bool bHasDied = false;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;

    void AddHealth(float amount);
    void AddHunger(float amount);
    void AddThrist(float amount);
    void UIHealthUpdate();
    void OnEndGameUISlidesEnd();

private:
    float MaxHealthValue() const;
    bool IsOwnersCopy() const;
    void StartDeath();
    void HungerTick(float dt);
    void ThristTick(float dt);
    void HealthTick(float dt);
    platform::Task<void> FinishDeath();
    platform::Task<void> SaveBestWave(int waveReached);
    void Leave();

    int slideEndSubscription_ = 0;
};
