/*
 * Runs several devices in one process, each with its own world and network client, and gives wave
 * tests short helpers to drive and inspect them. Make prepares every world, connects the clients,
 * puts them into one room and waits until each has its director; StartWaves then starts the game
 * from device 0. Tests act on one device inside its world's scope, step the whole room so that
 * messages travel, and compare the copies that share a view id. The room and the per-device setups
 * are the shared state, and nearly every helper needs Make to have run.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/net/sync/NetworkTransformSync.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Graphic.h"
#include "player/interaction/TestCharacterController.h"
#include "support/RoomOfWorlds.h"
#include "ui/effects/ObjPooler.h"
#include "waves/director/WaveSpawner.h"
#include "waves/director/WavesInstance.h"
#include "waves/enemies/EnemyAI.h"
#include "waves/enemies/EnemyTemplate.h"
#include "waves/shops/GunID.h"
#include "waves/ui/WavesUI.h"

namespace waves_test {

using namespace platform;
using platform::net::NetworkClient;
using platform::net::NetworkView;
using test_support::RoomOfWorlds;

// All points lie on the floor that Prepare lays around the origin. The enemy spawn points are 20
// units from the origin, well outside the 8 units within which an enemy chases, so a target at the
// origin leaves fresh enemies idle.
inline const glm::vec3 kSpawnA{20, 0, 0};
inline const glm::vec3 kSpawnB{-20, 0, 0};
inline const glm::vec3 kBossSpawn{0, 0, 20};
inline const glm::vec3 kMonsterSpawn{0, 0, -20};
inline const glm::vec3 kBoxPosition{5, 0, 5};

// What the director template of one device is authored with.
struct DirectorSetup {
    // These two numbers are read when a device builds its director, so changing them afterwards
    // has no effect on that director.
    int currentWave = 1;
    int enemiesPerWave = 5;
    std::vector<Ref<Transform>> spawnPoints;
    Ref<Transform> bossSpawn, monsterSpawn;
    std::vector<Ref<Transform>> boxPositions;
};

// The template names have to be spelled as in Prepare's Register calls, and the method names as
// the components register them.
inline net::ServerRegistry WavesRegistry() {
    net::ServerRegistry registry;
    registry.templates = {"WaveSpawner", "Enemy", "Wave5Boss", "BigMonster",
                          "RandomGunBox", "Target", "Character"};
    registry.methods = {"StartGame", "IncreaseWave", "EnemyAttack", "OnEnemyHit", "DestroyResource"};
    return registry;
}

// A room of devices, each with a floor for the navigation mesh, the wave scene points, a hit-effect
// pool, the two wave labels and the templates; device 0 creates the room and so the director.
class WavesRoom : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    void Make(int devices, RoomOfWorlds::Transport transport = RoomOfWorlds::Transport::InProcess) {
        room = std::make_unique<RoomOfWorlds>(devices, transport, RoomOfWorlds::DefaultConfig(WavesRegistry()));
        std::string error;
        ASSERT_TRUE(room->Ready(&error)) << error;
        // Has to come before Prepare, which indexes the setups and keeps their addresses. Entries
        // already there are kept, including a wave number a test has set; Prepare replaces only
        // their points.
        setups.resize(static_cast<size_t>(devices));
        for (int i = 0; i < devices; ++i) Prepare(i);
        ASSERT_TRUE(room->ConnectAll());
        ASSERT_TRUE(C(0).CreateRoom("waves", net::RoomOptions{4, true, true}));
        ASSERT_TRUE(Until([&] { return C(0).InRoom(); }));
        // Devices join one at a time, each waiting for the one before, so device i becomes actor i
        // + 1. Score checks rely on this: device 1's points are those of actor 2.
        for (int i = 1; i < devices; ++i) {
            ASSERT_TRUE(C(i).JoinRoom("waves"));
            ASSERT_TRUE(Until([&] { return C(i).InRoom(); }));
        }
        ASSERT_TRUE(Until([&] {
            for (int i = 0; i < devices; ++i) {
                if (!Director(i)) return false;
            }
            return true;
        }));
        // The game scene's labels come after the director, as they do when the scene loads.
        for (int i = 0; i < devices; ++i) AddLabels(i);
        Step(2);  // the directors' and the labels' start-up
    }
    void AddLabels(int i) {
        World::Scope scope(W(i));
        GameObject* waveLabel = W(i).CreateGameObject("WaveLabel");
        // A placeholder, so a test can tell a label that has been written from one that hasn't.
        waveLabel->AddComponent<Text>()->text = "authored";
        waveLabel->AddComponent<WavesUI>()->isWavesData = true;
        GameObject* countLabel = W(i).CreateGameObject("CountLabel");
        countLabel->AddComponent<Text>()->text = "authored";
        countLabel->AddComponent<WavesUI>();
    }

    // Call it once for each world before that world joins a room, because the objects it receives
    // there are built from these templates. A device added later also needs its own entry in
    // setups first.
    void Prepare(int i) {
        World& w = W(i);
        World::Scope scope(w);
        GameObject* floor = w.CreateGameObject("Floor");
        // The box is 1 high and centred at -0.5, so its top is at y = 0, the height of the scene
        // points.
        floor->transform().SetPosition(glm::vec3(0, -0.5f, 0));
        floor->AddComponent<BoxCollider>(glm::vec3(60, 1, 60));
        DirectorSetup& setup = setups[static_cast<size_t>(i)];
        auto point = [&](const char* name, glm::vec3 at) {
            GameObject* go = w.CreateGameObject(name);
            go->transform().SetPosition(at);
            return Ref<Transform>(&go->transform());
        };
        setup.spawnPoints = {point("SpawnA", kSpawnA), point("SpawnB", kSpawnB)};
        setup.bossSpawn = point("BossSpawn", kBossSpawn);
        setup.monsterSpawn = point("MonsterSpawn", kMonsterSpawn);
        setup.boxPositions = {point("BoxPosition", kBoxPosition)};

        w.Templates().Register("HitEffect", [](GameObject&) {});
        auto* pool = w.CreateGameObject("Pool")->AddComponent<ObjPooler>();
        pool->pooledObject = "HitEffect";
        // One fewer than the eleven hits the enemy test lands at once, which forces the pool to
        // grow.
        pool->pooledAmount = 10;

        // The template keeps this pointer and reads the values when a director is built, not when
        // it is registered. The entry must therefore neither move nor go away while a director can
        // still be created.
        DirectorSetup* authored = &setup;
        w.Templates().Register("WaveSpawner", [authored](GameObject& root) {
            root.AddComponent<NetworkView>();
            auto* start = root.AddComponent<AudioSource>();
            auto* stop = root.AddComponent<AudioSource>();
            // Keeps both round sounds silent until the director plays them.
            start->playOnAwake = stop->playOnAwake = false;
            auto* director = root.AddComponent<WaveSpawner>();
            director->enemyPrefab = "Enemy";
            director->wave5boss = "Wave5Boss";
            director->bigMonster = "BigMonster";
            director->randomGunBox = "RandomGunBox";
            director->currentWave = authored->currentWave;
            director->enemiesPerWave = authored->enemiesPerWave;
            director->spawnPoints = authored->spawnPoints;
            director->wave5BossSpawner = authored->bossSpawn;
            director->bigMonsterSpawner = authored->monsterSpawn;
            director->boxPositions = authored->boxPositions;
            // 4410 samples at 44100 per second make a clip of 0.1 s.
            director->startRound = AudioClip::Create("StartRound", 4410, 1, 44100);
            director->stopRound = AudioClip::Create("StopRound", 4410, 1, 44100);
            director->audioSourceStartRound = start;
            director->audioSourceStopRound = stop;
        });
        w.Templates().Register("Enemy", [](GameObject& root) {
            EnemyTemplateSettings settings;
            // Tests find the attack sound among the played clips by this name.
            settings.attackSound = AudioClip::Create("Swing", 4410, 1, 44100);
            BuildEnemy(root, settings);
        });
        w.Templates().Register("Wave5Boss", [](GameObject& root) {
            // The braces fill the settings in field order, so reordering those fields would change
            // this enemy and the one below.
            BuildEnemy(root, {500, 20.0f, 3.0f, 1.5f, nullptr});
        });
        w.Templates().Register("BigMonster", [](GameObject& root) {
            BuildEnemy(root, {2000, 40.0f, 2.5f, 2.5f, nullptr});
        });
        // The gun box's own behaviour comes with the shops; here it only has to arrive.
        w.Templates().Register("RandomGunBox", [](GameObject& root) { root.AddComponent<NetworkView>(); });
        w.Templates().Register("Target", [](GameObject& root) {
            // No character code is attached: a tag, a network view and position sync are enough
            // for an enemy to chase it.
            root.SetTag("Player");
            root.AddComponent<NetworkView>();
            root.AddComponent<net::NetworkTransformSync>();
        });

        // Other devices must not get one, as their director arrives over the network.
        if (i == 0) w.CreateGameObject("WavesInstance")->AddComponent<WavesInstance>();
    }

    // ---- look-ups ----
    WaveSpawner* Director(int i) { return W(i).FindObjectOfType<WaveSpawner>(); }
    std::string Label(int i, const char* name) {
        GameObject* go = W(i).Find(name);
        // A missing label gives a text that fails the comparison readably instead of a null
        // access.
        return go ? go->GetComponent<Text>()->text : "<none>";
    }
    // Device i's copy of the object with this view id, or nullptr.
    template <class T = GameObject>
    T* Copy(int i, int viewId) {
        NetworkView* view = C(i).FindView(viewId);
        if (!view) return nullptr;
        // A GameObject is not a component, so it can't go through GetComponent and needs its own
        // branch at compile time.
        if constexpr (std::is_same_v<T, GameObject>) {
            return &view->gameObject();
        } else {
            return view->GetComponent<T>();
        }
    }
    std::vector<EnemyAI*> Enemies(int i) { return W(i).FindObjectsOfType<EnemyAI>(); }
    // The actor must still be in the room as seen by device `on`.
    int Score(int on, int actor) { return C(on).CurrentRoom()->GetPlayer(actor)->Score(); }

    // ---- actions ----
    void On(int i, const std::function<void()>& call) {
        World::Scope scope(W(i));
        call();
    }
    // Only device 0 makes the call; the wait ends once gameStarted has reached every device, so
    // each one needs a director by now.
    void StartWaves() {
        On(0, [&] { Director(0)->StartWave(); });
        ASSERT_TRUE(Until([&] {
            for (int i = 0; i < room->Count(); ++i) {
                if (!Director(i)->gameStarted) return false;
            }
            return true;
        }));
    }
    // Device i's own target (a stand-in for its character) at a place.
    GameObject* SpawnTarget(int i, glm::vec3 at) {
        World::Scope scope(W(i));
        return C(i).Instantiate("Target", at);
    }
    // A shooter on device i: the equipment component with one gun of `gunDMG` in the hand.
    TestCharacterController* Shooter(int i, int gunDMG = 50) {
        World::Scope scope(W(i));
        GameObject* go = W(i).CreateGameObject("Shooter");
        auto* equipment = go->AddComponent<TestCharacterController>();
        equipment->hasGunWindows = true;
        GameObject* model = W(i).CreateGameObject("Gun", &go->transform());
        auto* gun = model->AddComponent<GunID>();
        gun->gunDMG = gunDMG;
        equipment->gunsInHandle.push_back(gun);
        return equipment;
    }
    // Hits device i's own copy, which must exist. The damage travels as a call, so step the room
    // before checking health on any device.
    void Shoot(int i, TestCharacterController* shooter, int viewId) {
        On(i, [&] { Copy<EnemyAI>(i, viewId)->Interact(&shooter->gameObject()); });
    }
    // Keeps the wave's enemies where they are: with no target near, they do nothing.
    int FirstEnemyView() { return Director(0)->enemies.at(0)->view->ViewId(); }

    // Returns false when the time runs out, so check the result.
    bool Until(const std::function<bool()>& done, double seconds = 5.0) { return room->StepUntil(done, seconds); }
    void Step(int frames = 1) { room->Step(frames); }
    // Adding 0.5 rounds to the nearest frame. With a dt of 0.02, half a second might compute as
    // 24.999 frames and be cut to 24; this makes it 25.
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds / room->dt + 0.5)); }
    World& W(int i) { return room->World(i); }
    NetworkClient& C(int i) { return room->Client(i); }

    // Null until Make. A test that builds a second room clears setups first, so that no values
    // carry over.
    std::unique_ptr<RoomOfWorlds> room;
    // Growing a deque at its end leaves existing entries in place, so a late device can be added
    // while earlier templates still point at theirs.
    std::deque<DirectorSetup> setups;  // stable addresses: the templates hold them
};

}  // namespace waves_test
