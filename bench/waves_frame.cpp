// One frame of a room of four devices at wave 30: 67 enemies on the navigation mesh chasing four
// players and attacking them, the wave director, and hits from every player at 10 per second. The four
// Worlds step in one process on one thread; the master's World and the whole room are timed apart.

#include <benchmark/benchmark.h>

#include "support/ClearWave.h"
#include "support/RunAndReport.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/net/sync/NetworkTransformSync.h"
#include "platform/net/transport/InProcessServer.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "player/interaction/TestCharacterController.h"
#include "ui/effects/ObjPooler.h"
#include "waves/director/WaveSpawner.h"
#include "waves/enemies/EnemyAI.h"
#include "waves/enemies/EnemyTemplate.h"
#include "waves/shops/GunID.h"

using namespace platform;
using platform::net::NetworkClient;

namespace {

constexpr int kDevices = 4;
// A fixed step: the simulated time per frame does not depend on how long the frame took to
// compute.
constexpr float kDt = 1.0f / 60.0f;

// These three carry the results from the benchmark to the summary printed by main.
double g_masterMs = 0.0;
double g_roomMs = 0.0;
int g_enemies = 0;

// A player stand-in: walks a slow circle around the middle of the arena.
class Circler : public Component {
public:
    float phase = 0.0f;
    void Update() override {
        // 0.3 radians a second on a radius of 3 is 0.9 units a second, about 21 seconds for a lap.
        phase += world().DeltaTime() * 0.3f;
        transform().SetPosition(glm::vec3(3.0f * std::cos(phase), 0.0f, 3.0f * std::sin(phase)));
    }
};

// Ten shots a second at the enemies of the wave, in turn.
class Gunner : public Component {
public:
    TestCharacterController* equipment = nullptr;
    float due = 0.0f;
    size_t next = 0;
    void Update() override {
        due -= world().DeltaTime();
        if (due > 0.0f) return;
        // Adding to due, rather than setting it, keeps the overshoot: a shot fired at -0.01 makes
        // the next due in 0.09 s, so the average stays at ten a second although frames do not fall
        // exactly on the tenths.
        due += 0.1f;
        // Looked up anew for each shot, so no pointer to an enemy is kept between frames.
        std::vector<EnemyAI*> enemies = world().FindObjectsOfType<EnemyAI>();
        if (enemies.empty()) return;
        // The running count wraps round the list: with 67 enemies the 68th shot is at the first
        // again.
        enemies[next++ % enemies.size()]->Interact(&equipment->gameObject());
    }
};

// The four devices and the server they share. Build must succeed before anything is timed; it
// calls Prepare for each device and uses Until to step all Worlds while it waits for network
// answers.
struct Room {
    std::shared_ptr<net::InProcessServer> server;
    std::vector<std::unique_ptr<World>> worlds;
    std::vector<std::vector<Ref<Transform>>> spawnPoints;

    NetworkClient& C(int i) { return worlds[static_cast<size_t>(i)]->GetService<NetworkClient>(); }
    void Step() {
        // Device 0, the master, steps first in each frame.
        for (auto& w : worlds) w->Step(kDt);
    }
    bool Until(const std::function<bool()>& done) {
        // At most 600 frames, which is 10 simulated seconds. The condition is tested before each
        // step, so one that already holds costs no frame, and once more after the last.
        for (int frame = 0; frame < 600; ++frame) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    // Null until the room object has arrived on that device.
    WaveSpawner* Director(int i) { return worlds[static_cast<size_t>(i)]->FindObjectOfType<WaveSpawner>(); }

    void Prepare(int i) {
        World& w = *worlds[static_cast<size_t>(i)];
        World::Scope scope(w);
        auto& settings = w.GetService<NetworkClient>().Settings();
        settings.userId = "bench-" + std::to_string(i);
        // With no host name and the shared server object set, the four clients meet inside this
        // process.
        settings.serverHost.clear();
        settings.inProcessServer = server;
        GameObject* floor = w.CreateGameObject("Floor");
        // A box one unit thick centred at -0.5 has its top at height 0, where the players walk and
        // the spawn points lie.
        floor->transform().SetPosition(glm::vec3(0, -0.5f, 0));
        floor->AddComponent<BoxCollider>(glm::vec3(60, 1, 60));
        auto& points = spawnPoints[static_cast<size_t>(i)];
        for (int k = 0; k < 8; ++k) {
            // 0.785398 is an eighth of a turn, so the points ring the arena at radius 7; k = 2
            // gives about (0, 0, 7).
            const float angle = static_cast<float>(k) * 0.785398f;
            GameObject* p = w.CreateGameObject("Spawn");
            p->transform().SetPosition(glm::vec3(7.0f * std::cos(angle), 0.0f, 7.0f * std::sin(angle)));
            points.emplace_back(&p->transform());
        }
        w.Templates().Register("HitEffect", [](GameObject&) {});
        auto* pool = w.CreateGameObject("Pool")->AddComponent<ObjPooler>();
        pool->pooledObject = "HitEffect";
        // The template keeps this pointer and reads the points when a director is made. It points
        // into spawnPoints, so that outer list must have its full size before Prepare runs and
        // must not be resized afterwards.
        auto* authored = &points;
        w.Templates().Register("WaveSpawner", [authored](GameObject& root) {
            root.AddComponent<net::NetworkView>();
            auto* director = root.AddComponent<WaveSpawner>();
            director->enemyPrefab = "Enemy";
            director->wave5boss = "Wave5Boss";
            director->bigMonster = "BigMonster";
            director->randomGunBox = "RandomGunBox";
            // One wave short of the one to be measured: clearing the wave that Build starts moves
            // the director on to 30.
            director->currentWave = 29;
            director->spawnPoints = *authored;
            // Points 0, 4 and 2 of the ring: the two boss spawners face each other and the box
            // lies a quarter turn from both.
            director->wave5BossSpawner = (*authored)[0];
            director->bigMonsterSpawner = (*authored)[4];
            director->boxPositions = {(*authored)[2]};
        });
        w.Templates().Register("Enemy", [](GameObject& root) {
            BuildEnemy(root, {1000000, 10.0f, 3.5f, 1.0f, nullptr});
        });
        w.Templates().Register("Wave5Boss", [](GameObject& root) {
            BuildEnemy(root, {1000000, 20.0f, 3.0f, 1.5f, nullptr});
        });
        w.Templates().Register("BigMonster", [](GameObject& root) {
            BuildEnemy(root, {1000000, 40.0f, 2.5f, 2.0f, nullptr});
        });
        w.Templates().Register("RandomGunBox", [](GameObject& root) { root.AddComponent<net::NetworkView>(); });
        w.Templates().Register("Target", [](GameObject& root) {
            root.SetTag("Player");
            root.AddComponent<net::NetworkView>();
            root.AddComponent<net::NetworkTransformSync>();
        });
    }

    bool Build() {
        net::ServerConfig config;
        // The names the server is told of match the templates Prepare registers. HitEffect is not
        // among them; here it serves only each device's own pool.
        config.registry.templates = {"WaveSpawner", "Enemy", "Wave5Boss", "BigMonster", "RandomGunBox", "Target"};
        config.registry.methods = {"StartGame", "IncreaseWave", "EnemyAttack", "OnEnemyHit", "DestroyResource"};
        config.limits.maxCachedEventsPerRoom = 1000000;
        server = net::InProcessServer::Create(config);
        // Done before the first Prepare, whose template keeps a pointer to an element of this
        // list.
        spawnPoints.resize(kDevices);
        for (int i = 0; i < kDevices; ++i) {
            WorldConfig wc;
            wc.name = "device" + std::to_string(i);
            wc.logOutput = false;
            // Fixed seeds, 77 to 80: the devices differ from each other but start alike in every
            // run.
            wc.randomSeed = 77 + static_cast<uint32_t>(i);
            worlds.push_back(std::make_unique<World>(wc));
            Prepare(i);
            // Only begins the connection. The answers come while the Worlds step, hence the
            // waiting with Until after each stage.
            C(i).ConnectUsingSettings();
        }
        if (!Until([&] {
                for (int i = 0; i < kDevices; ++i) {
                    if (!C(i).IsConnected()) return false;
                }
                return true;
            })) {
            return false;
        }
        {
            World::Scope scope(*worlds[0]);
            C(0).CreateRoom("bench", net::RoomOptions{4, true, true});
        }
        if (!Until([&] { return C(0).InRoom(); })) return false;
        {
            World::Scope scope(*worlds[0]);
            // Made while device 0 is alone in the room, so the other three receive the director as
            // later joiners.
            C(0).InstantiateRoomObject("WaveSpawner", glm::vec3(0));
        }
        for (int i = 1; i < kDevices; ++i) {
            World::Scope scope(*worlds[static_cast<size_t>(i)]);
            C(i).JoinRoom("bench");
        }
        if (!Until([&] {
                // Being in the room is not enough: the director must also have arrived, because
                // the code below uses it on every device without testing for null.
                for (int i = 0; i < kDevices; ++i) {
                    if (!C(i).InRoom() || !Director(i)) return false;
                }
                return true;
            })) {
            return false;
        }
        for (int i = 0; i < kDevices; ++i) {
            World& w = *worlds[static_cast<size_t>(i)];
            World::Scope scope(w);
            GameObject* target = C(i).Instantiate("Target", glm::vec3(0));
            // Added to the owner's copy only, so the other devices see this player move through
            // the network. 1.5708 is a quarter turn, which sets the four players evenly on their
            // circle.
            target->AddComponent<Circler>()->phase = 1.5708f * static_cast<float>(i);
            // The shooter aims along the main camera.
            GameObject* camera = w.CreateGameObject("Main Camera");
            camera->SetTag("MainCamera");
            camera->AddComponent<Camera>();
            GameObject* shooter = w.CreateGameObject("Shooter");
            auto* equipment = shooter->AddComponent<TestCharacterController>();
            equipment->hasGunWindows = true;
            auto* gun = w.CreateGameObject("Gun", &shooter->transform())->AddComponent<GunID>();
            gun->gunDMG = 1;
            equipment->gunsInHandle.push_back(gun);
            auto* gunner = shooter->AddComponent<Gunner>();
            gunner->equipment = equipment;
            // Offsets of 0, 25, 50 and 75 ms spread the four devices' shots over each tenth of a
            // second instead of putting them all in one frame.
            gunner->due = 0.025f * static_cast<float>(i);
        }
        // Gives the players' objects some frames to reach the other devices before the wave
        // starts.
        for (int f = 0; f < 10; ++f) Step();
        // The first wave, then its five enemies reported and removed: wave 30 follows with 67.
        bench_support::StartAndClearWave(*worlds[0], *Director(0));
        // Waits for every device's director, not just the master's, as the new wave number reaches
        // the others over the network.
        if (!Until([&] {
                for (int i = 0; i < kDevices; ++i) {
                    if (Director(i)->currentWave != 30) return false;
                }
                return true;
            })) {
            return false;
        }
        // 120 frames are two simulated seconds.
        for (int f = 0; f < 120; ++f) Step();  // the enemies close in
        g_enemies = static_cast<int>(Director(0)->enemies.size());
        // A room with any other number of enemies is turned down, so the timings always start from
        // the same load.
        return g_enemies == 67;
    }
};

void WaveThirtyFrame(benchmark::State& state) {
    Room room;
    // Built outside the timed loop. The library may call this function several times while it
    // settles the number of iterations, and each call builds a new room.
    if (!room.Build()) {
        state.SkipWithError("the room did not reach wave 30 with 67 enemies");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double master = 0.0;
    double all = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        // The clock is read between the master's step and the others', so one frame yields both
        // figures; the room's time includes the master's.
        room.worlds[0]->Step(kDt);
        const auto afterMaster = Clock::now();
        for (int i = 1; i < kDevices; ++i) room.worlds[static_cast<size_t>(i)]->Step(kDt);
        const auto end = Clock::now();
        master += std::chrono::duration<double, std::milli>(afterMaster - begin).count();
        all += std::chrono::duration<double, std::milli>(end - begin).count();
        ++frames;
    }
    // No frames give 0 instead of a division by zero. Each call overwrites the figures, so the
    // summary shows those of the last one.
    g_masterMs = frames ? master / static_cast<double>(frames) : 0.0;
    g_roomMs = frames ? all / static_cast<double>(frames) : 0.0;
    state.counters["master_ms"] = g_masterMs;
    state.counters["room_ms"] = g_roomMs;
    state.counters["enemies"] = static_cast<double>(room.Director(0)->enemies.size());
    // Timings from a master that logged errors are reported as failed.
    if (room.worlds[0]->GetLog().Count(LogLevel::Error) > 0) state.SkipWithError("the master logged errors");
}

BENCHMARK(WaveThirtyFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksAndReport(argc, argv, [] {
        std::printf("Wave 30 in a room of %d (%d enemies): master's World %.3f ms per frame (budget 1 ms), "
                    "all %d Worlds %.3f ms (budget 4 ms)\n",
                    kDevices, g_enemies, g_masterMs, kDevices, g_roomMs);
    });
}
