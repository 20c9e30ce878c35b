// The client's whole frame at wave 30 in a room of four players of the game's own content: the World's
// step, the 3D view with its particle effects, the UI and the screen read-back, drawn at 1280x720 in a
// desktop window (a virtual display on CI). The four devices went through sign-in and quick join into
// the game scene; the other three step between the timed frames. Enemies chase and attack the players,
// who are healed each frame so that all four stay in the room. Every player holds FIRE, turned toward
// its nearest enemy, so muzzle flashes and hit sparks fill the view; the enemies shrug the hits off, so
// the wave keeps its 67. Vertical sync and the frame-rate cap are off, so the time is the frame's own
// work. It is measured on one room first with the base map at work on the measured device (the robot
// gathering and unloading, the furnace smelting, the farm plots growing, research running with the tech
// tree open), then with the base taken away, the arena alone; each with the effects on, then off as
// the settings panel turns them off.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "support/ClearWave.h"
#include "support/RunAndReport.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "base/buildings/Building.h"
#include "base/farm/FarmingBuilding.h"
#include "base/research/ResearchBuilding.h"
#include "base/research/TechTree.h"
#include "base/research/TechTreeButton.h"
#include "base/robot/AICharacters.h"
#include "content/BaseMap.h"
#include "content/GameContent.h"
#include "content/catalogue/Catalogue.h"
#include "items/InventorySlot1.h"
#include "items/furnace/Furnace.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/desktop/DesktopClient.h"
#include "platform/desktop/ScriptedPlayer.h"
#include "platform/input/Input.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/net/server/ServerConfig.h"
#include "platform/net/transport/InProcessServer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiRect.h"
#include "player/camera/MyCamera.h"
#include "player/interaction/TestCharacterController.h"
#include "player/vitals/HungerSystem.h"
#include "waves/director/WaveSpawner.h"
#include "waves/enemies/EnemyAI.h"
#include "waves/shops/OnShootDown.h"

using namespace platform;
using platform::net::NetworkClient;

namespace {

constexpr int kDevices = 4;
constexpr float kDt = 1.0f / 60.0f;
constexpr double kBudgetMs = 1000.0 / 60.0;

// What the frame is measured with: the base map at work, or the arena alone.
enum Map { kWithBase = 0, kArenaOnly = 1 };
constexpr const char* kMapNames[] = {"with the base at work", "arena only"};

struct Result {
    double meanMs = 0.0, worstMs = 0.0, p99Ms = 0.0;
    FrameTimes meanParts;
    int enemies = 0, drawn = 0, particles = 0;
    int64_t frames = 0;
    bool ran = false;
} g_results[2][2];  // by map, then effects off, on

// Heals every character and enemy every frame: enemies hit and are hit, nobody dies.
void KeepEveryoneAlive(World& world) {
    for (HungerSystem* vitals : world.FindObjectsOfType<HungerSystem>()) vitals->AddHealth(1000.0f);
    for (EnemyAI* enemy : world.FindObjectsOfType<EnemyAI>()) enemy->health = 1000000;
}

GameObject* OwnCharacter(World& world) {
    for (GameObject* player : world.FindGameObjectsWithTag("Player")) {
        auto* view = player->GetComponent<net::NetworkView>();
        if (view && view->ViewId() != 0 && view->IsMine()) return player;
    }
    return nullptr;
}

// Turns the device's camera, as a drag would, so that its shots go to the nearest enemy.
void AimAtNearestEnemy(World& world) {
    GameObject* player = OwnCharacter(world);
    if (!player) return;
    const glm::vec3 at = player->transform().GetPosition();
    const EnemyAI* nearest = nullptr;
    float best = 1e30f;
    for (EnemyAI* enemy : world.FindObjectsOfType<EnemyAI>()) {
        const glm::vec3 d = enemy->transform().GetPosition() - at;
        const float distance2 = d.x * d.x + d.z * d.z;
        if (distance2 < best) {
            best = distance2;
            nearest = enemy;
        }
    }
    if (!nearest) return;
    // The shot goes from the camera through the character's middle: lined up with the enemy's body.
    for (MyCamera* camera : world.FindObjectsOfType<MyCamera>()) {
        const Transform* pivot = camera->target.Get();
        if (!pivot) continue;
        const glm::vec3 d =
            nearest->transform().GetPosition() + glm::vec3(0.0f, 1.0f, 0.0f) - pivot->GetPosition();
        const glm::vec3 offset = camera->initialOffset;
        const float lift = std::atan2(offset.y, std::sqrt(offset.x * offset.x + offset.z * offset.z));
        const float drop = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z));
        camera->yAxis = glm::degrees(std::atan2(d.x, d.z));
        camera->xAxis = glm::degrees(drop - lift);
    }
}

// Presses the device's FIRE button and keeps it held.
void HoldFire(World& world) {
    world.GetService<Screen>().SetResolution(1280, 720);
    auto* fire = world.FindObjectOfType<OnShootDown>();
    if (!fire) return;
    const glm::vec2 at = RectOf(fire->gameObject()).ScreenRect().Center();
    world.GetService<Input>().SetMousePosition(at);
    world.GetService<Input>().PointerDown(kMouseLeftPointer, at);
}

void Play(World& world) {
    KeepEveryoneAlive(world);
    AimAtNearestEnemy(world);
}

bool InGame(World& world) {
    if (world.ActiveSceneName() != "MainSceneTest") return false;
    for (GameObject* player : world.FindGameObjectsWithTag("Player")) {
        auto* view = player->GetComponent<net::NetworkView>();
        if (view && view->ViewId() != 0 && view->IsMine()) return true;
    }
    return false;
}

struct Room {
    std::shared_ptr<net::InProcessServer> server;
    std::vector<std::unique_ptr<World>> worlds;

    World& W(int i) { return *worlds[static_cast<size_t>(i)]; }
    NetworkClient& C(int i) { return W(i).GetService<NetworkClient>(); }
    void Step() {
        for (auto& w : worlds) {
            Play(*w);
            w->Step(kDt);
        }
    }
    bool Until(const std::function<bool()>& done, int frames = 60 * 60) {
        for (int frame = 0; frame < frames; ++frame) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    WaveSpawner* Director(int i) { return W(i).FindObjectOfType<WaveSpawner>(); }
    int Characters(int i) { return static_cast<int>(W(i).FindGameObjectsWithTag("Player").size()); }

    bool Build() {
        net::ServerConfig config;
        Log log;
        log.SetOutputEnabled(false);
        if (!net::LoadRegistry(DefaultResourcesRoot() / "Network" / "Registry.json", config.registry, log))
            return false;
        config.limits.maxCachedEventsPerRoom = 1000000;
        server = net::InProcessServer::Create(config);
        for (int i = 0; i < kDevices; ++i) {
            WorldConfig wc;
            wc.name = "device" + std::to_string(i);
            wc.logOutput = false;
            wc.randomSeed = 77 + static_cast<uint32_t>(i);
            worlds.push_back(std::make_unique<World>(wc));
            World& w = W(i);
            World::Scope scope(w);
            auto& settings = C(i).Settings();
            settings.userId = "bench-" + std::to_string(i);
            settings.serverHost.clear();
            settings.inProcessServer = server;
            content::RegisterGameContent(w);
            w.LoadScene(content::kFirstScene);
        }
        // One after the other through the menus: the first creates the room, the others join it.
        for (int i = 0; i < kDevices; ++i) {
            ScriptedPlayer player;
            player.TapInTurn({"AnonymousSignInButton", "PlayButton"});
            World& w = W(i);
            if (!Until([&] {
                    if (InGame(w)) return true;
                    player.Feed(w);
                    return false;
                })) {
                return false;
            }
        }
        if (!Until([&] {
                for (int i = 0; i < kDevices; ++i) {
                    if (Characters(i) != kDevices || !Director(i)) return false;
                }
                return true;
            })) {
            return false;
        }
        // Every device counts the waves itself: all start from 29. The first wave, then its enemies
        // reported and removed: wave 30 follows with 67.
        for (int i = 0; i < kDevices; ++i) Director(i)->currentWave = 29;
        bench_support::StartAndClearWave(W(0), *Director(0));
        if (!Until([&] {
                for (int i = 0; i < kDevices; ++i) {
                    if (Director(i)->currentWave != 30) return false;
                }
                return true;
            })) {
            return false;
        }
        for (int f = 0; f < 120; ++f) Step();  // the enemies close in
        for (auto& w : worlds) HoldFire(*w);
        for (int f = 0; f < 120; ++f) Step();  // the fight is on: shots, flashes and sparks
        return static_cast<int>(Director(0)->enemies.size()) == 67;
    }
};

// The measured device's base at work: the robot gathers wood into the storage boxes, the furnace
// smelts ore, the farm plots grow their seeds, and research runs at the research centre, which the
// player has open with the tech tree on screen.
bool SetBaseToWork(World& local) {
    using content::catalogue::ItemOf;
    GameObject* own = OwnCharacter(local);
    AICharacters* robot = local.FindObjectOfType<AICharacters>();
    Furnace* furnace = local.FindObjectOfType<Furnace>();
    ResearchBuilding* research = local.FindObjectOfType<ResearchBuilding>();
    Item1* wood = ItemOf(local, "Wood");
    Item1* ore = ItemOf(local, "IronOre");
    Item1* seed = ItemOf(local, "CarrotSeed");
    if (!own || !robot || robot->resources.empty() || !furnace || !research || !wood || !ore || !seed)
        return false;
    robot->FindResource(*robot->resources.front().Get());
    robot->SetActionGather();
    furnace->fuelSlots.front()->AddUnits(*wood, 20);
    furnace->inputSlots.front()->AddUnits(*ore, 20);
    furnace->TurnOnOff();
    for (FarmingBuilding* plot : local.FindObjectsOfType<FarmingBuilding>()) {
        for (const auto& slot : plot->seedSlots) slot->AddUnits(*seed, 3);
        plot->waterBar->SetFillAmount(1.0f);
    }
    research->GetComponent<Building>()->Interact(
        own->GetComponentInChildren<TestCharacterController>()->gameObject());
    TechTree* tree = TechTree::Instance();
    for (const auto& node : tree->techTreeBranches) {
        if (tree->queueToUnlock.size() < TechTree::kQueueLength && !node->isResearched)
            tree->AddItemQueue(*node);
    }
    return robot->robotAction == AICharacters::RobotAction::gather && furnace->isRunning;
}

// The arena alone: every object of the base's layout and the tech tree are taken out of the scene.
void TakeBaseAway(World& local) {
    for (const auto& object : local.FindObjectOfType<content::BaseObjects>()->objects) {
        if (GameObject* go = object.Get()) go->SetActive(false);
    }
    if (TechTree* tree = TechTree::Instance()) tree->gameObject().SetActive(false);
}

// Puts the measured device's map in place once: the base set to work for the first measures, taken
// away for the later ones. False when the base could not be set to work.
bool PrepareMap(World& local, Map map) {
    static bool baseAtWork = false;
    if (map == kArenaOnly) {
        TakeBaseAway(local);
        return true;
    }
    if (!baseAtWork) baseAtWork = SetBaseToWork(local);
    return baseAtWork;
}

// One room for every measure, built on first use.
Room* SharedRoom() {
    static std::unique_ptr<Room> room;
    static bool built = false;
    if (!built) {
        built = true;
        room = std::make_unique<Room>();
        if (!room->Build()) room.reset();
    }
    return room.get();
}

int LiveParticles(World& world) {
    int count = 0;
    for (ParticleSystem* system : world.FindObjectsOfType<ParticleSystem>()) count += system->ParticleCount();
    return count;
}

void ClientFrameAtWaveThirty(benchmark::State& state) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the GL driver keeps allocations until the process ends
#endif
    const auto map = static_cast<Map>(state.range(0));
    const bool effects = state.range(1) != 0;
    Room* shared = SharedRoom();
    if (!shared) {
        state.SkipWithError("the room did not reach wave 30 with 67 enemies");
        return;
    }
    Room& room = *shared;
    World& local = room.W(0);
    World::Scope scope(local);
    if (!PrepareMap(local, map)) {
        state.SkipWithError("the base could not be set to work");
        return;
    }
    local.GetService<QualitySettings>().SetVSyncCount(0);
    local.GetService<QualitySettings>().SetTargetFrameRate(-1);
    local.GetService<RenderPipeline>().SetParticlesEnabled(effects);
    DesktopClient client(local);
    if (!client.Open(DesktopOptions{"client frame", 1280, 720, true})) {
        state.SkipWithError("no display for the client's window");
        return;
    }
    HoldFire(local);  // pressed again: the new window's screen
    const auto stepOthers = [&] {
        for (int i = 1; i < kDevices; ++i) {
            Play(room.W(i));
            room.W(i).Step(kDt);
        }
        Play(local);
    };
    for (int f = 0; f < 30; ++f) {  // meshes uploaded, caches warm
        client.RunFrame(kDt);
        stepOthers();
    }
    std::vector<double> times;
    FrameTimes parts;
    int64_t particles = 0;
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
        particles += LiveParticles(local);
        stepOthers();
        state.ResumeTiming();
    }
    if (times.empty()) return;
    const double n = static_cast<double>(times.size());
    Result& r = g_results[map][effects ? 1 : 0];
    r.ran = true;
    r.frames = static_cast<int64_t>(times.size());
    for (double t : times) r.meanMs += t / n;
    r.worstMs = *std::max_element(times.begin(), times.end());
    std::sort(times.begin(), times.end());
    r.p99Ms = times[static_cast<size_t>(std::min(n - 1.0, std::floor(n * 0.99)))];
    r.meanParts = FrameTimes{parts.step / n, parts.collect / n,  parts.scene / n,
                             parts.ui / n,   parts.readBack / n, r.meanMs};
    r.enemies = static_cast<int>(room.Director(0)->enemies.size());
    r.drawn = static_cast<int>(local.FindObjectsOfType<MeshRenderer>().size());
    r.particles = static_cast<int>(static_cast<double>(particles) / n);
    state.counters["mean_ms"] = r.meanMs;
    state.counters["worst_ms"] = r.worstMs;
    if (room.Characters(0) != kDevices) state.SkipWithError("a player left the room");
    if (local.GetLog().Count(LogLevel::Error) > 0) state.SkipWithError("the client logged errors");
    if (effects && r.particles == 0) state.SkipWithError("no effects were seen in the fight");
}

// The base's measures come first: the arena's take the base away for good.
BENCHMARK(ClientFrameAtWaveThirty)
    ->ArgNames({"map", "effects"})
    ->Args({kWithBase, 1})
    ->Args({kWithBase, 0})
    ->Args({kArenaOnly, 1})
    ->Args({kArenaOnly, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(900)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksAndReport(argc, argv, [] {
        for (int map : {kWithBase, kArenaOnly}) {
            const Result& on = g_results[map][1];
            const Result& off = g_results[map][0];
            if (!on.ran && !off.ran) {
                std::printf("The client's frame %s was not measured.\n", kMapNames[map]);
                continue;
            }
            const Result& any = on.ran ? on : off;
            std::printf(
                "Client frame at wave 30 %s, 4 players firing, %d enemies, %d mesh renderers, 1280x720, %lld "
                "frames each:\n",
                kMapNames[map], any.enemies, any.drawn, static_cast<long long>(any.frames));
            for (const Result* r : {&on, &off}) {
                if (!r->ran) continue;
                std::printf(
                    "  effects %s (%d live particles): mean %.3f ms (step %.3f, scene collection %.3f, 3D %.3f, "
                    "UI %.3f, showing the frame %.3f), p99 %.3f ms, worst %.3f ms\n",
                    r == &on ? "on " : "off", r->particles, r->meanMs, r->meanParts.step, r->meanParts.collect,
                    r->meanParts.scene, r->meanParts.ui, r->meanParts.readBack, r->p99Ms, r->worstMs);
            }
            for (const Result* r : {&on, &off}) {
                if (!r->ran) continue;
                std::printf("  effects %s under %.1f ms: mean %s, p99 %s, worst %s\n", r == &on ? "on " : "off",
                            kBudgetMs, r->meanMs < kBudgetMs ? "yes" : "NO", r->p99Ms < kBudgetMs ? "yes" : "NO",
                            r->worstMs < kBudgetMs ? "yes" : "NO");
            }
        }
    });
}
