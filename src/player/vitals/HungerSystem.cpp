/*
 * Drives one character's health from spawn to disconnect. Each frame Update checks for death
 * first, then either heals on a timer or, with healOverTime off, runs the hunger, thirst and
 * health ticks in that order, so health is judged on needs just lowered. Attack colliders lower
 * health outside Update, but the death starts there, once, on the owner's copy. Control then
 * passes to the slides, whose end event leads to storing the results and disconnecting.
 */
#include "player/vitals/HungerSystem.h"

#include <algorithm>
#include <string>

#include "match/upgrades/UpgradesManager.h"
#include "persistence/CloudSave.h"
#include "platform/async/Owned.h"
#include "platform/core/World.h"
#include "platform/math/NumberFormat.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/Physics.h"
#include "player/stats/PlayerStatsAsset.h"
#include "ui/panels/UI_Slides_Logic.h"
#include "waves/director/WaveSpawner.h"
#include "waves/enemies/EnemyAI.h"

using namespace platform;

void HungerSystem::Start() {
    if (hungerBar && healOverTime) {
        hungerBar->gameObject().SetActive(false);
        if (Image* bar = thristBar.Get()) bar->gameObject().SetActive(false);
    }
    bHasDied = false;
    waveSpawner = world().FindObjectOfType<WaveSpawner>();
    MaxHealth = SO_PlayerStats::Instance().PlayerStats()[CustomEnums::PlayerStats::Health];
    health = MaxHealthValue();
    UIHealthUpdate();
}

// Without a stat the maximum reads as 0, so a caller that divides by it must check first.
float HungerSystem::MaxHealthValue() const { return MaxHealth ? MaxHealth->GetStat() : 0.0f; }

bool HungerSystem::IsOwnersCopy() const {
    auto* view = GetComponent<net::NetworkView>();
    return view && view->IsMine();
}

void HungerSystem::Update() {
    // Checked before the healing below, so an owner's character hit down to 0 dies instead of
    // being raised to 1.5 by a heal tick.
    if (health <= 0.0f && !bHasDied && IsOwnersCopy()) StartDeath();
    const float dt = world().DeltaTime();
    if (healOverTime) {
        for (Image* bar : {hungerBar.Get(), thristBar.Get()}) {
            if (GameObject* parent = bar ? bar->gameObject().ParentObject() : nullptr) parent->SetActive(false);
        }
        healTimer += dt;
        if (healTimer > healDuration) {
            AddHealth(healingRate);
            healTimer = 0.0f;
        }
        return;
    }
    HungerTick(dt);
    ThristTick(dt);
    HealthTick(dt);
}

// Time past the limit is dropped with the reset. At the defaults one point goes about every 20
// seconds, so a full 100 lasts some 2000 seconds.
void HungerSystem::HungerTick(float dt) {
    hungerTimer += dt;
    if (hungerTimer <= hungerTickDuration) return;
    hungerTimer = 0.0f;
    hunger -= 1.0f;
    if (Image* bar = hungerBar.Get()) bar->SetFillAmount(hunger / maxHunger);
    hunger = std::max(hunger, 0.0f);
}

void HungerSystem::ThristTick(float dt) {
    thristTimer += dt;
    if (thristTimer <= thristTickDuration) return;
    thristTimer = 0.0f;
    thrist -= 1.0f;
    if (Image* bar = thristBar.Get()) bar->SetFillAmount(thrist / maxThrist);
    thrist = std::max(thrist, 0.0f);
}

void HungerSystem::HealthTick(float dt) {
    // Both needs feed one timer, so with both under 20 the 10-second tick comes in about 5
    // seconds.
    if (hunger < 20.0f) healthTimer += dt;
    if (thrist < 20.0f) healthTimer += dt;
    if (healthTimer > healthTickDuration) {
        healthTimer = 0.0f;
        // Both terms count even when just one need is low. At 10 and 10 each is 5 / 2.5 = 2, so 4
        // health goes; at 0 the floor of 1 prevents a division by 0 and makes that term 20.
        health -= 5.0f / (std::max(hunger, 1.0f) * 0.25f) + 5.0f / (std::max(thrist, 1.0f) * 0.25f);
        health = std::max(health, 0.0f);
    }
    // Two needs above 80 double the pace. At 100 and 100 a tick adds about 3.08, so 99 of 100
    // becomes about 102.08, and this test then stops further ticks.
    if (health < MaxHealthValue()) {
        if (hunger > 80.0f) healthRegenTimer += dt;
        if (thrist > 80.0f) healthRegenTimer += dt;
        if (healthRegenTimer > healthRegenTickDuration) {
            healthRegenTimer = 0.0f;
            health += hunger / 65.0f + thrist / 65.0f;  // not capped, as the tick was tuned
        }
    }
    UIHealthUpdate();
}

// The damage is read from the enemy on the collider's parent. Reaching 0 here only stores the
// value; the next Update on the owner's copy starts the death.
void HungerSystem::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Damage")) return;
    Debug::Log("HIT BY DAMAGE");
    GameObject* parent = other.gameObject().ParentObject();
    EnemyAI* enemy = parent ? parent->GetComponent<EnemyAI>() : nullptr;
    if (!enemy) return;  // an attack collider that belongs to no enemy hurts nobody
    health = health - enemy->damage;
    if (health <= 0.0f) health = 0.0f;
    UIHealthUpdate();
}

void HungerSystem::AddHealth(float amount) {
    health = std::min(health + amount, MaxHealthValue());
    UIHealthUpdate();
}

void HungerSystem::AddHunger(float amount) {
    hunger = std::min(hunger + amount, maxHunger);
    if (Image* bar = hungerBar.Get()) bar->SetFillAmount(hunger / maxHunger);
}

void HungerSystem::AddThrist(float amount) {
    thrist = std::min(thrist + amount, maxThrist);
    if (Image* bar = thristBar.Get()) bar->SetFillAmount(thrist / maxThrist);
}

void HungerSystem::UIHealthUpdate() {
    const float maximum = MaxHealthValue();
    if (Image* bar = healthBar.Get()) bar->SetFillAmount(maximum > 0.0f ? health / maximum : 0.0f);
    if (Text* label = healthText.Get()) label->text = FormatN0(health).append(" / ").append(FormatFloat(maximum));
}

void HungerSystem::StartDeath() {
    // Set first, so that Update does not start a second death while the slides are running.
    bHasDied = true;
    UI_Slides_Logic* slides = nullptr;
    if (GameObject* screen = gameOverScreen.Get()) slides = screen->GetComponentInChildren<UI_Slides_Logic>(true);
    EndGameUISlides = slides;
    if (!slides) {
        Debug::LogWarning(
            "Warning: Hunger System does not have a GameOver Screen Object referenced, disconnecting to prevent "
            "soft locks.");
        Leave();
        return;
    }
    slides->StartSlides();
    slideEndSubscription_ = slides->OnSlideEnd.Add([this] { OnEndGameUISlidesEnd(); }, this);
    gameOverScreen->SetActive(true);
}

void HungerSystem::OnEndGameUISlidesEnd() {
    // ShowNextSlide raises the end event again when called past the last slide, so the handler is
    // removed first; otherwise the points of one match could be added twice.
    if (UI_Slides_Logic* slides = EndGameUISlides.Get()) slides->OnSlideEnd.Remove(slideEndSubscription_);
    FireAndForget(StartAsOwner(*this, [this] { return FinishDeath(); }));
}

Task<void> HungerSystem::FinishDeath() {
    // Every step is skipped on its own when what it needs is missing, and the player always leaves.
    try {
        WaveSpawner* director = waveSpawner.Get();
        if (!director) director = world().FindObjectOfType<WaveSpawner>();
        if (!director) {
            Debug::LogError("No wave director in the scene: the best wave and the upgrade points are not stored.");
        } else {
            // Copied before the await, so the wave director is not touched after a suspension,
            // when it may be gone.
            const int waveReached = director->currentWave;
            co_await SaveBestWave(waveReached);
            if (UpgradesManager* upgrades = UpgradesManager::Instance()) {
                upgrades->ModifyUpgradePointsFromWaves(waveReached);
            } else {
                Debug::LogError("No upgrade manager: the points of this match are not added.");
            }
        }
    } catch (const std::exception& e) {
        Debug::LogException(e);
    }
    // Outside the try, so a logged exception from storing still leads to the disconnect.
    Leave();
}

Task<void> HungerSystem::SaveBestWave(int waveReached) {
    CloudSave* store = CloudSave::Instance();
    if (!store) {
        Debug::LogError("No cloud store client: the best wave is not stored.");
        co_return;
    }
    // A best that failed to load says nothing: load it again before comparing, never lower it.
    if (store->maxWaveState != CloudLoadState::Loaded) {
        try {
            co_await store->GetMaxWave();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("The best wave could not be loaded; it is not stored: ").append(e.what()));
            co_return;
        }
    }
    // A best of 0 counts as none yet. With 12 stored, reaching 9 writes nothing and reaching 15
    // writes 15.
    if (store->maxWave == 0 || store->maxWave < waveReached) {
        store->SaveMaxWave(waveReached);
    }
}

void HungerSystem::Leave() { world().GetService<net::NetworkClient>().Disconnect(); }
