/*
 * Checks how a character's vitals heal, starve, take attack damage and lead to death, on one
 * device in an in-process room. SetUp joins the room and spawns the vitals as a networked object;
 * the tests then set fields directly, run frames and read the result. The death tests first build
 * a game-over screen and a signed-in cloud store, then drop health to zero, pass the single slide
 * and wait for the device to leave. What was saved is read back from the online service, not from
 * the game's own copy. Timers count frames, so tests with exact values reset them first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "match/flow/NetworkHandler.h"
#include "match/upgrades/UpgradesManager.h"
#include "persistence/CloudSave.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/Physics.h"
#include "player/stats/PlayerStatsAsset.h"
#include "player/vitals/HungerSystem.h"
#include "support/LogMatchers.h"
#include "support/OnlineTestBackend.h"
#include "support/RoomOfWorlds.h"
#include "ui/panels/UI_Base.h"
#include "ui/panels/UI_Slides_Logic.h"
#include "waves/director/WaveSpawner.h"
#include "waves/enemies/EnemyAI.h"

using namespace platform;
using platform::net::NetworkClient;
using test_support::HasLogContaining;
using test_support::HasLogEntry;
using test_support::RoomOfWorlds;

namespace {

// A slide that is ready at once.
class PlainSlide : public UI_Base {
protected:
    Task<void> UpdateUI() override { co_return; }
};

// The server's list of templates. The name must match the one registered in SetUp and the one
// passed to Instantiate.
net::ServerRegistry VitalsRegistry() {
    net::ServerRegistry registry;
    registry.templates = {"Vitals"};
    return registry;
}

// One device in a room with its character's vitals, a wave director, the cloud store and the
// game-over screen.
class HungerSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        room = std::make_unique<RoomOfWorlds>(1, RoomOfWorlds::Transport::InProcess,
                                              RoomOfWorlds::DefaultConfig(VitalsRegistry()));
        World& w = room->World(0);
        World::Scope scope(w);
        // Only the output is turned off; entries are still kept, and the tests match against them.
        w.GetLog().SetOutputEnabled(false);
        w.Templates().Register("Vitals", [](GameObject& root) {
            root.AddComponent<net::NetworkView>();
            root.AddComponent<HungerSystem>();
        });
        ASSERT_TRUE(room->ConnectAll());
        ASSERT_TRUE(client().CreateRoom("room"));
        // The vitals are a networked object, so the device has to be in the room before
        // Instantiate is called.
        ASSERT_TRUE(room->StepUntil([&] { return client().InRoom(); }));
        vitals = client().Instantiate("Vitals", glm::vec3(0), glm::quat(1, 0, 0, 0))->GetComponent<HungerSystem>();
        director = w.CreateGameObject("Director")->AddComponent<WaveSpawner>();
        room->Step(2);
    }
    World& world() { return room->World(0); }
    NetworkClient& client() { return room->Client(0); }
    void Frames(int n) { room->Step(n); }
    // Rounds to the nearest whole number of frames. If dt were 1/64, 2.1 s would be 134.4 frames
    // and 134 would run.
    void Seconds(double s) { room->Step(static_cast<int>(s / room->dt + 0.5)); }

    // The cloud store, signed in on a test backend, with a stored best wave (or none).
    CloudSave* SignedInStore(std::optional<int> storedBest) {
        World::Scope scope(world());
        auto& services = world().GetService<OnlineServices>();
        services.UseBackend(backend);
        auto init = services.InitializeAsync();
        room->StepUntil([&] { return init.IsCompleted(); });
        auto signIn = services.SignInAnonymouslyAsync();
        room->StepUntil([&] { return signIn.IsCompleted(); });
        if (storedBest) {
            std::map<std::string, CloudValue> entries{{"MaxWave", CloudValue(std::to_string(*storedBest))}};
            auto save = services.ForceSaveAsync(std::move(entries));
            room->StepUntil([&] { return save.IsCompleted(); });
        }
        return world().CreateGameObject("CloudSave")->AddComponent<CloudSave>();
    }
    // Loads straight from the service, stepping the room until the answer is there, and gives
    // "(none)" for a key that was never saved.
    std::string Stored(const std::string& key) {
        World::Scope scope(world());
        std::set<std::string> keys{key};
        auto load = world().GetService<OnlineServices>().LoadAsync(std::move(keys));
        room->StepUntil([&] { return load.IsCompleted(); });
        auto values = load.Result();
        return values.count(key) ? values[key] : "(none)";
    }
    // Dies, passes the last slide and waits until the device has left the room.
    void DieAndPassTheSlides(UI_Slides_Logic* slides) {
        vitals->health = 0.0f;
        // Health is only a field here, so frames have to run for the death to be noticed and the
        // slides to begin before the next slide is asked for.
        Frames(2);
        // The screen holds a single slide, so one call goes past the last.
        slides->ShowNextSlide();
        ASSERT_TRUE(room->StepUntil([&] { return !client().IsConnected(); })) << "the player always leaves";
        Frames(10);  // the points are saved without anybody waiting
    }
    // A game-over screen whose slide container holds one slide.
    UI_Slides_Logic* GameOverScreen() {
        World::Scope scope(world());
        GameObject* screen = world().CreateGameObject("GameOver");
        screen->SetActive(false);
        GameObject* container = world().CreateGameObject("Slides", &screen->transform());
        world().CreateGameObject("Best", &container->transform())->AddComponent<PlainSlide>();
        auto* slides = container->AddComponent<UI_Slides_Logic>();
        vitals->gameOverScreen = screen;
        return slides;
    }
    // Attack colliders of an enemy that deals `damage` per contact.
    Collider* EnemyAttack(float damage) {
        World::Scope scope(world());
        GameObject* enemy = world().CreateGameObject("Enemy");
        enemy->SetActive(false);
        enemy->AddComponent<EnemyAI>()->damage = damage;
        GameObject* hand = world().CreateGameObject("Damage", &enemy->transform());
        hand->SetTag("Damage");
        auto* collider = hand->AddComponent<SphereCollider>(0.5f);
        collider->SetIsTrigger(true);
        return collider;
    }

    std::unique_ptr<RoomOfWorlds> room;
    std::shared_ptr<test_support::OnlineTestBackend> backend = std::make_shared<test_support::OnlineTestBackend>();
    HungerSystem* vitals = nullptr;
    WaveSpawner* director = nullptr;
};

TEST_F(HungerSystemTest, HealingModeHealsOnePointFiveEveryTwoSecondsUpToTheMaximum) {
    World::Scope scope(world());
    EXPECT_FLOAT_EQ(vitals->health, vitals->MaxHealth->GetStat());
    vitals->health = 90.0f;
    // SetUp has already run frames, so the timer is set to zero for the two seconds to be counted
    // from here.
    vitals->healTimer = 0.0f;
    Seconds(2.0);
    EXPECT_FLOAT_EQ(vitals->health, 90.0f) << "the timer must pass 2 s, not reach it";
    Frames(1);
    EXPECT_FLOAT_EQ(vitals->health, 91.5f);
    // 0.5 below the maximum, a full heal of 1.5 would overshoot by 1, so this shows the cap.
    vitals->health = vitals->MaxHealth->GetStat() - 0.5f;
    Seconds(2.1);
    EXPECT_FLOAT_EQ(vitals->health, vitals->MaxHealth->GetStat());
}

TEST_F(HungerSystemTest, NeedsModeHurtsWhenLowAndHealsWhenHigh) {
    World::Scope scope(world());
    struct Case {
        float hunger, thrist, health;
        double seconds;
        float expected;
    };
    // A need costs 5 divided by a quarter of its value: 15 / 4 = 3.75 gives 1.333 and 50 / 4 =
    // 12.5 gives 0.4. The results are about 47.333, 48.267 and, with 100 / 65 = 1.538 gained from
    // each need, 102.077. The extra 1/32 s carries the timer past its limit.
    const Case cases[] = {
        {15, 15, 50, 5.0 + 1.0 / 32, 50 - (5 / 3.75f + 5 / 3.75f)},  // both low: the timer runs twice as fast
        {15, 50, 50, 10.0 + 1.0 / 32, 50 - (5 / 3.75f + 5 / 12.5f)},
        {100, 100, 99, 5.0 + 1.0 / 32, 99 + 100 / 65.0f + 100 / 65.0f},  // regeneration may pass the maximum
    };
    for (const auto& c : cases) {
        vitals->healOverTime = false;
        vitals->hunger = c.hunger;
        vitals->thrist = c.thrist;
        vitals->health = c.health;
        // Time left over from the case before would bring the next change of health forward, so
        // all four timers start again.
        vitals->healthTimer = vitals->healthRegenTimer = vitals->hungerTimer = vitals->thristTimer = 0.0f;
        Seconds(c.seconds);
        EXPECT_NEAR(vitals->health, c.expected, 1e-3f) << c.hunger << "/" << c.thrist;
    }
}

TEST_F(HungerSystemTest, AnAttackContactCostsTheEnemysDamageAndZeroHealthStartsTheDeath) {
    UI_Slides_Logic* slides = GameOverScreen();
    World::Scope scope(world());
    Collider* attack = EnemyAttack(30.0f);
    // Three hits of 30 take 60.01 to 30.01, then to 0.01, then to 0: the third is cut off at zero
    // instead of leaving -29.99.
    vitals->health = 60.01f;
    vitals->OnTriggerEnter(*attack);
    EXPECT_THAT(world().GetLog(), HasLogEntry(LogLevel::Info, "HIT BY DAMAGE"));
    EXPECT_NEAR(vitals->health, 30.01f, 1e-4f);
    vitals->OnTriggerEnter(*attack);
    Frames(1);
    EXPECT_FALSE(vitals->bHasDied) << "0.01 left is alive";
    vitals->OnTriggerEnter(*attack);
    EXPECT_FLOAT_EQ(vitals->health, 0.0f);
    Frames(1);
    EXPECT_EQ(vitals->EndGameUISlides.Get(), slides);
    vitals->health = 20.0f;  // the slides run once, whatever happens to health meanwhile
    vitals->health = 0.0f;
    Frames(1);
    EXPECT_TRUE(vitals->bHasDied);
    EXPECT_TRUE(vitals->gameOverScreen->activeSelf());
    EXPECT_EQ(vitals->EndGameUISlides.Get(), slides);
}

TEST_F(HungerSystemTest, AnOwnerlessAttackColliderHurtsNobody) {
    World::Scope scope(world());
    // It has the tag but no enemy above it, so the contact is recognised and logged while there is
    // no damage value to take.
    GameObject* loose = world().CreateGameObject("Damage");
    loose->SetTag("Damage");
    auto* collider = loose->AddComponent<SphereCollider>(0.5f);
    const float before = vitals->health;
    vitals->OnTriggerEnter(*collider);
    EXPECT_THAT(world().GetLog(), HasLogEntry(LogLevel::Info, "HIT BY DAMAGE"));
    // No frame runs between the two readings, so healing cannot blur the comparison.
    EXPECT_FLOAT_EQ(vitals->health, before);
}

TEST_F(HungerSystemTest, TheDeathRoadStoresANewBestAndThePointsThenLeavesForTheMenu) {
    {
        World::Scope scope(world());
        // Only this test waits for the menu scene, so it registers one under the name that is
        // checked at the end.
        world().Scenes().Register("MenuMain", [](World& w) { w.CreateGameObject("menu"); });
        world().CreateGameObject("handler")->AddComponent<NetworkHandler>();
    }
    CloudSave* store = SignedInStore(3);
    UI_Slides_Logic* slides = GameOverScreen();
    World::Scope scope(world());
    // Wave 7 beats the stored best of 3, so the new best must be written.
    director->currentWave = 7;
    store->maxWaveState = CloudLoadState::NotLoaded;  // the best-score slide never ran: reload first
    DieAndPassTheSlides(slides);
    EXPECT_EQ(Stored("MaxWave"), "7");
    EXPECT_EQ(store->lastKnownMaxWave, 7) << "the next best-score slide has it even if its load fails";
    // Wave 7 gives 7000 points, and none were stored before.
    EXPECT_EQ(Stored("UpgradePoints"), "7000");
    ASSERT_TRUE(room->StepUntil([&] { return world().ActiveSceneName() == "MenuMain"; }));
}

TEST_F(HungerSystemTest, ALowerWaveLeavesTheKnownBestAlone) {
    CloudSave* store = SignedInStore(9);
    UI_Slides_Logic* slides = GameOverScreen();
    World::Scope scope(world());
    // Here the best of 9 is loaded before the death, so wave 4 is compared with a known value and
    // the stored one stays.
    auto load = store->GetMaxWave();
    room->StepUntil([&] { return load.IsCompleted(); });
    director->currentWave = 4;
    DieAndPassTheSlides(slides);
    EXPECT_EQ(Stored("MaxWave"), "9");
}

TEST_F(HungerSystemTest, AnUnknownBestIsNotOverwrittenAndThePlayerStillLeaves) {
    CloudSave* store = SignedInStore(9);
    UI_Slides_Logic* slides = GameOverScreen();
    World::Scope scope(world());
    director->currentWave = 4;
    // Made to fail only after SignedInStore has saved its 9 under this same key. With no best to
    // compare with, wave 4 is not written and an error is logged instead.
    backend->FailKey("MaxWave");  // the best cannot be loaded at all
    store->maxWaveState = CloudLoadState::Failed;
    DieAndPassTheSlides(slides);
    EXPECT_THAT(world().GetLog(), HasLogContaining(LogLevel::Error, "it is not stored"));
}

TEST_F(HungerSystemTest, WithoutAGameOverScreenThePlayerIsDisconnectedAtOnce) {
    World::Scope scope(world());
    // GameOverScreen was not called, so the vitals have no screen to show. The warning is there
    // after one frame, while the disconnect may take more.
    vitals->health = 0.0f;
    Frames(1);
    EXPECT_THAT(world().GetLog(),
                HasLogEntry(LogLevel::Warning,
                            "Warning: Hunger System does not have a GameOver Screen Object referenced, disconnecting "
                            "to prevent soft locks."));
    ASSERT_TRUE(room->StepUntil([&] { return !client().IsConnected(); }));
}

TEST_F(HungerSystemTest, ConsumablesAreCappedAndTheLabelShowsHealthOverMaximum) {
    World::Scope scope(world());
    auto* label = world().CreateGameObject("label")->AddComponent<Text>();
    vitals->healthText = label;
    vitals->AddHealth(1000);
    vitals->AddHunger(1000);
    vitals->AddThrist(1000);
    EXPECT_FLOAT_EQ(vitals->health, vitals->MaxHealth->GetStat());
    EXPECT_FLOAT_EQ(vitals->hunger, vitals->maxHunger);
    EXPECT_FLOAT_EQ(vitals->thrist, vitals->maxThrist);
    auto* bar = world().CreateGameObject("bar")->AddComponent<Image>();
    vitals->healthBar = bar;
    vitals->health = 87.0f;
    // Called directly with no frame in between, so health is still exactly 87: the label reads it
    // over the maximum of 100 and the bar is filled to 87 / 100 = 0.87.
    vitals->UIHealthUpdate();
    EXPECT_EQ(label->text, "87 / 100");
    EXPECT_FLOAT_EQ(bar->GetFillAmount(), 0.87f);
}

}  // namespace
