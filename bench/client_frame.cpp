// The client's whole frame at wave 30 in a room of four: the World's step, the 3D view, the UI and the
// screen read-back, drawn at 1280x720 in a desktop window (a virtual display on CI). The other three
// devices of the room step between the timed frames. Vertical sync and the frame-rate cap are off, so
// the time is the frame's own work.

#include <benchmark/benchmark.h>

#include "support/RunAndReport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/core/World.h"
#include "platform/desktop/DesktopClient.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/net/sync/NetworkTransformSync.h"
#include "platform/net/transport/InProcessServer.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"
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
constexpr float kDt = 1.0f / 60.0f;
constexpr double kBudgetMs = 1000.0 / 60.0;

struct Result {
    double meanMs = 0.0, worstMs = 0.0, p99Ms = 0.0;
    FrameTimes meanParts;
    int enemies = 0, drawn = 0;
    int64_t frames = 0;
    bool ran = false;
} g_result;

void AddShape(GameObject& parent, PrimitiveType type, glm::vec3 at, glm::vec3 scale, Color color) {
    World& w = parent.world();
    GameObject* part = w.CreateGameObject("Shape", &parent.transform());
    part->transform().SetLocalPosition(at);
    part->transform().SetLocalScale(scale);
    part->AddComponent<MeshFilter>()->mesh = PrimitiveMesh(type);
    part->AddComponent<MeshRenderer>()->SetMaterial(Material::Create("m", color));
}

// A body, a head and two eyes: what an enemy or a player character draws.
void AddFigure(GameObject& root, Color body, float scale) {
    AddShape(root, PrimitiveType::Capsule, {0, 1.0f * scale, 0}, glm::vec3(scale), body);
    AddShape(root, PrimitiveType::Sphere, {0, 2.2f * scale, 0}, glm::vec3(0.6f * scale), body * 0.8f);
    AddShape(root, PrimitiveType::Box, {-0.15f * scale, 2.3f * scale, 0.28f * scale}, glm::vec3(0.1f * scale),
             Color(1, 1, 0.6f, 1));
    AddShape(root, PrimitiveType::Box, {0.15f * scale, 2.3f * scale, 0.28f * scale}, glm::vec3(0.1f * scale),
             Color(1, 1, 0.6f, 1));
}

UiRect* AddWidget(World& w, Transform& parent, glm::vec2 anchor, glm::vec2 at, glm::vec2 size) {
    GameObject* go = w.CreateGameObject("Widget", &parent);
    auto* rect = go->AddComponent<UiRect>();
    rect->anchorMin = rect->anchorMax = rect->pivot = anchor;
    rect->anchoredPosition = at;
    rect->size = size;
    return rect;
}

// The player's screen: three vitals bars with labels, the joystick, the action buttons and the score list.
void BuildHud(World& w) {
    GameObject* hud = w.CreateGameObject("HUD");
    hud->AddComponent<UiRect>();
    hud->AddComponent<Canvas>();
    Transform& root = hud->transform();
    const Color bars[] = {Color(0.85f, 0.15f, 0.15f, 1), Color(0.9f, 0.6f, 0.1f, 1), Color(0.2f, 0.5f, 0.95f, 1)};
    for (int i = 0; i < 3; ++i) {
        UiRect* back = AddWidget(w, root, {0, 1}, {16, -16.0f - 30.0f * i}, {240, 24});
        back->gameObject().AddComponent<Image>()->color = Color(0, 0, 0, 0.6f);
        UiRect* fill = AddWidget(w, back->transform(), {0, 0.5f}, {0, 0}, {240, 24});
        auto* image = fill->gameObject().AddComponent<Image>();
        image->color = bars[i];
        image->type = ImageType::Filled;
        image->SetFillAmount(0.75f);
        UiRect* label = AddWidget(w, back->transform(), {0, 0.5f}, {8, 0}, {220, 24});
        label->gameObject().AddComponent<Text>()->text = i == 0 ? "Health 75" : i == 1 ? "Hunger 75" : "Thirst 75";
    }
    UiRect* stick = AddWidget(w, root, {0, 0}, {60, 60}, {200, 200});
    stick->gameObject().AddComponent<Image>()->color = Color(1, 1, 1, 0.3f);
    UiRect* knob = AddWidget(w, stick->transform(), {0.5f, 0.5f}, {0, 0}, {80, 80});
    knob->gameObject().AddComponent<Image>()->color = Color(1, 1, 1, 0.6f);
    for (int i = 0; i < 6; ++i) {
        UiRect* button = AddWidget(w, root, {1, 0}, {-40.0f - 110.0f * (i % 3), 40.0f + 110.0f * (i / 3)}, {96, 96});
        button->gameObject().AddComponent<Image>()->color = Color(0.1f, 0.1f, 0.1f, 0.7f);
        UiRect* label = AddWidget(w, button->transform(), {0.5f, 0.5f}, {0, 0}, {96, 96});
        auto* text = label->gameObject().AddComponent<Text>();
        text->text = "Fire";
        text->alignment = TextAnchor::MiddleCenter;
        text->fontSize = 20;
    }
    UiRect* scores = AddWidget(w, root, {1, 1}, {-16, -16}, {260, 150});
    scores->gameObject().AddComponent<Image>()->color = Color(0, 0, 0, 0.5f);
    for (int i = 0; i < 4; ++i) {
        UiRect* row = AddWidget(w, scores->transform(), {0, 1}, {10, -10.0f - 34.0f * i}, {240, 30});
        row->gameObject().AddComponent<Text>()->text = "Player " + std::to_string(i + 1) + "   12300";
    }
    UiRect* wave = AddWidget(w, root, {0.5f, 1}, {0, -12}, {300, 40});
    auto* waveText = wave->gameObject().AddComponent<Text>();
    waveText->text = "Wave 30";
    waveText->fontSize = 32;
    waveText->alignment = TextAnchor::MiddleCenter;
}

// The arena: ground, walls and crates around the middle.
void BuildArena(World& w) {
    GameObject* floor = w.CreateGameObject("Floor");
    floor->transform().SetPosition(glm::vec3(0, -0.5f, 0));
    floor->AddComponent<BoxCollider>(glm::vec3(60, 1, 60));
    AddShape(*floor, PrimitiveType::Box, {0, 0, 0}, {60, 1, 60}, Color(0.35f, 0.55f, 0.3f, 1));
    for (int side = 0; side < 4; ++side) {
        GameObject* wall = w.CreateGameObject("Wall");
        const float angle = 1.5708f * static_cast<float>(side);
        wall->transform().SetPosition(glm::vec3(30.0f * std::sin(angle), 1.5f, 30.0f * std::cos(angle)));
        wall->transform().SetEulerAngles(glm::vec3(0, glm::degrees(angle), 0));
        AddShape(*wall, PrimitiveType::Box, {0, 0, 0}, {60, 3, 1}, Color(0.5f, 0.5f, 0.55f, 1));
    }
    for (int i = 0; i < 24; ++i) {
        GameObject* crate = w.CreateGameObject("Crate");
        const float angle = 0.2618f * static_cast<float>(i);
        crate->transform().SetPosition(glm::vec3(20.0f * std::cos(angle), 0.5f, 20.0f * std::sin(angle)));
        AddShape(*crate, PrimitiveType::Box, {0, 0, 0}, {1, 1, 1}, Color(0.6f, 0.45f, 0.25f, 1));
    }
}

// A player walking a slow circle around the middle of the arena.
class Circler : public Component {
public:
    float phase = 0.0f;
    void Update() override {
        phase += world().DeltaTime() * 0.3f;
        transform().SetPosition(glm::vec3(3.0f * std::cos(phase), 0.0f, 3.0f * std::sin(phase)));
    }
};

// The camera behind and above the local player.
class Follow : public Component {
public:
    Ref<GameObject> target;
    void LateUpdate() override {
        if (GameObject* t = target.Get()) {
            transform().SetPosition(t->transform().GetPosition() + glm::vec3(0, 4, -7));
            transform().LookAt(t->transform().GetPosition() + glm::vec3(0, 1.5f, 0));
        }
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
        due += 0.1f;
        std::vector<EnemyAI*> enemies = world().FindObjectsOfType<EnemyAI>();
        if (enemies.empty()) return;
        enemies[next++ % enemies.size()]->Interact(&equipment->gameObject());
    }
};

void EnemyWithLooks(GameObject& root, EnemyTemplateSettings settings, Color color) {
    BuildEnemy(root, settings);
    AddFigure(root, color, settings.scale);
}

struct Room {
    std::shared_ptr<net::InProcessServer> server;
    std::vector<std::unique_ptr<World>> worlds;
    std::vector<std::vector<Ref<Transform>>> spawnPoints;

    NetworkClient& C(int i) { return worlds[static_cast<size_t>(i)]->GetService<NetworkClient>(); }
    void Step() {
        for (auto& w : worlds) w->Step(kDt);
    }
    bool Until(const std::function<bool()>& done) {
        for (int frame = 0; frame < 600; ++frame) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    WaveSpawner* Director(int i) { return worlds[static_cast<size_t>(i)]->FindObjectOfType<WaveSpawner>(); }

    void Prepare(int i) {
        World& w = *worlds[static_cast<size_t>(i)];
        World::Scope scope(w);
        auto& settings = w.GetService<NetworkClient>().Settings();
        settings.userId = "bench-" + std::to_string(i);
        settings.serverHost.clear();
        settings.inProcessServer = server;
        BuildArena(w);
        auto& points = spawnPoints[static_cast<size_t>(i)];
        for (int k = 0; k < 8; ++k) {
            const float angle = static_cast<float>(k) * 0.785398f;
            GameObject* p = w.CreateGameObject("Spawn");
            p->transform().SetPosition(glm::vec3(12.0f * std::cos(angle), 0.0f, 12.0f * std::sin(angle)));
            points.emplace_back(&p->transform());
        }
        w.Templates().Register("HitEffect", [](GameObject&) {});
        auto* pool = w.CreateGameObject("Pool")->AddComponent<ObjPooler>();
        pool->pooledObject = "HitEffect";
        auto* authored = &points;
        w.Templates().Register("WaveSpawner", [authored](GameObject& root) {
            root.AddComponent<net::NetworkView>();
            auto* director = root.AddComponent<WaveSpawner>();
            director->enemyPrefab = "Enemy";
            director->wave5boss = "Wave5Boss";
            director->bigMonster = "BigMonster";
            director->randomGunBox = "RandomGunBox";
            director->currentWave = 29;
            director->spawnPoints = *authored;
            director->wave5BossSpawner = (*authored)[0];
            director->bigMonsterSpawner = (*authored)[4];
            director->boxPositions = {(*authored)[2]};
        });
        w.Templates().Register("Enemy", [](GameObject& root) {
            EnemyWithLooks(root, {1000000, 10.0f, 3.5f, 1.0f}, Color(0.55f, 0.2f, 0.2f, 1));
        });
        w.Templates().Register("Wave5Boss", [](GameObject& root) {
            EnemyWithLooks(root, {1000000, 20.0f, 3.0f, 1.5f}, Color(0.4f, 0.1f, 0.4f, 1));
        });
        w.Templates().Register("BigMonster", [](GameObject& root) {
            EnemyWithLooks(root, {1000000, 40.0f, 2.5f, 2.0f}, Color(0.2f, 0.2f, 0.2f, 1));
        });
        w.Templates().Register("RandomGunBox", [](GameObject& root) {
            root.AddComponent<net::NetworkView>();
            AddShape(root, PrimitiveType::Box, {0, 0.5f, 0}, {1.5f, 1, 1}, Color(0.3f, 0.25f, 0.1f, 1));
        });
        w.Templates().Register("Target", [](GameObject& root) {
            root.SetTag("Player");
            root.AddComponent<net::NetworkView>();
            root.AddComponent<net::NetworkTransformSync>();
            AddFigure(root, Color(0.2f, 0.35f, 0.85f, 1), 1.0f);
        });
    }

    bool Build() {
        net::ServerConfig config;
        config.registry.templates = {"WaveSpawner", "Enemy", "Wave5Boss", "BigMonster", "RandomGunBox", "Target"};
        config.registry.methods = {"StartGame", "IncreaseWave", "EnemyAttack", "OnEnemyHit", "DestroyResource"};
        config.limits.maxCachedEventsPerRoom = 1000000;
        server = net::InProcessServer::Create(config);
        spawnPoints.resize(kDevices);
        for (int i = 0; i < kDevices; ++i) {
            WorldConfig wc;
            wc.name = "device" + std::to_string(i);
            wc.logOutput = false;
            wc.randomSeed = 77 + static_cast<uint32_t>(i);
            worlds.push_back(std::make_unique<World>(wc));
            Prepare(i);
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
            C(0).InstantiateRoomObject("WaveSpawner", glm::vec3(0));
        }
        for (int i = 1; i < kDevices; ++i) {
            World::Scope scope(*worlds[static_cast<size_t>(i)]);
            C(i).JoinRoom("bench");
        }
        if (!Until([&] {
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
            target->AddComponent<Circler>()->phase = 1.5708f * static_cast<float>(i);
            GameObject* shooter = w.CreateGameObject("Shooter");
            auto* equipment = shooter->AddComponent<TestCharacterController>();
            equipment->hasGunWindows = true;
            auto* gun = w.CreateGameObject("Gun", &shooter->transform())->AddComponent<GunID>();
            gun->gunDMG = 1;
            equipment->gunsInHandle.push_back(gun);
            auto* gunner = shooter->AddComponent<Gunner>();
            gunner->equipment = equipment;
            gunner->due = 0.025f * static_cast<float>(i);
            if (i == 0) {
                GameObject* camera = w.CreateGameObject("Main Camera");
                camera->SetTag("MainCamera");
                camera->AddComponent<Camera>();
                camera->AddComponent<Follow>()->target = target;
                BuildHud(w);
            }
        }
        for (int f = 0; f < 10; ++f) Step();
        // The first wave, then its five enemies reported and removed: wave 30 follows with 67.
        {
            World::Scope scope(*worlds[0]);
            WaveSpawner* director = Director(0);
            director->StartWave();
            std::vector<Ref<EnemyAI>> first = director->enemies;
            for (auto& enemy : first) {
                enemy->view->RPC("DestroyResource", net::CallTarget::All);
                director->OnEnemyKilled(enemy->view->ViewId());
            }
        }
        if (!Until([&] {
                for (int i = 0; i < kDevices; ++i) {
                    if (Director(i)->currentWave != 30) return false;
                }
                return true;
            })) {
            return false;
        }
        for (int f = 0; f < 120; ++f) Step();  // the enemies close in
        return static_cast<int>(Director(0)->enemies.size()) == 67;
    }
};

void ClientFrameAtWaveThirty(benchmark::State& state) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the GL driver keeps allocations until the process ends
#endif
    Room room;
    if (!room.Build()) {
        state.SkipWithError("the room did not reach wave 30 with 67 enemies");
        return;
    }
    World& local = *room.worlds[0];
    World::Scope scope(local);
    local.GetService<QualitySettings>().SetVSyncCount(0);
    local.GetService<QualitySettings>().SetTargetFrameRate(-1);
    DesktopClient client(local);
    if (!client.Open(DesktopOptions{"client frame", 1280, 720, true})) {
        state.SkipWithError("no display for the client's window");
        return;
    }
    for (int f = 0; f < 30; ++f) {  // meshes uploaded, caches warm
        client.RunFrame(kDt);
        for (int i = 1; i < kDevices; ++i) room.worlds[static_cast<size_t>(i)]->Step(kDt);
    }
    std::vector<double> times;
    FrameTimes parts;
    for (auto _ : state) {
        client.RunFrame(kDt);
        const FrameTimes& t = client.LastFrameTimes();
        times.push_back(t.total);
        parts.step += t.step;
        parts.collect += t.collect;
        parts.scene += t.scene;
        parts.ui += t.ui;
        parts.readBack += t.readBack;
        state.PauseTiming();
        for (int i = 1; i < kDevices; ++i) room.worlds[static_cast<size_t>(i)]->Step(kDt);
        state.ResumeTiming();
    }
    if (times.empty()) return;
    const double n = static_cast<double>(times.size());
    Result& r = g_result;
    r.ran = true;
    r.frames = static_cast<int64_t>(times.size());
    for (double t : times) r.meanMs += t / n;
    r.worstMs = *std::max_element(times.begin(), times.end());
    std::sort(times.begin(), times.end());
    r.p99Ms = times[static_cast<size_t>(std::min(n - 1.0, std::floor(n * 0.99)))];
    r.meanParts = FrameTimes{parts.step / n, parts.collect / n, parts.scene / n, parts.ui / n, parts.readBack / n, r.meanMs};
    r.enemies = static_cast<int>(room.Director(0)->enemies.size());
    r.drawn = static_cast<int>(local.FindObjectsOfType<MeshRenderer>().size());
    state.counters["mean_ms"] = r.meanMs;
    state.counters["worst_ms"] = r.worstMs;
    if (local.GetLog().Count(LogLevel::Error) > 0) state.SkipWithError("the client logged errors");
}

BENCHMARK(ClientFrameAtWaveThirty)->Unit(benchmark::kMillisecond)->Iterations(900)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksAndReport(argc, argv, [] {
        const Result& r = g_result;
        if (!r.ran) {
            std::printf("The client's frame was not measured.\n");
            return;
        }
        std::printf("Client frame at wave 30, 4 players, %d enemies, %d mesh renderers, 1280x720, %lld frames:\n",
                    r.enemies, r.drawn, static_cast<long long>(r.frames));
        std::printf("  mean %.3f ms (step %.3f, scene collection %.3f, 3D %.3f, UI %.3f, read-back and swap %.3f), p99 %.3f ms, worst %.3f ms\n",
                    r.meanMs, r.meanParts.step, r.meanParts.collect, r.meanParts.scene, r.meanParts.ui, r.meanParts.readBack, r.p99Ms,
                    r.worstMs);
        std::printf("  under %.1f ms: mean %s, worst %s\n", kBudgetMs, r.meanMs < kBudgetMs ? "yes" : "NO",
                    r.worstMs < kBudgetMs ? "yes" : "NO");
    });
}
