// Cost of one fixed step in a late wave: 70 agents walking the navigation mesh, 8 dynamic bodies,
// 500 static colliders and 70 trigger colliders (each agent carries an attack trigger).

#include <benchmark/benchmark.h>

#include "support/RunAndReport.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace platform;

namespace {

constexpr int kAgents = 70;
constexpr int kBodies = 8;
constexpr float kHalfArea = 48.0f;

// Carries the result from the benchmark to the report in main. It stays 0 if the benchmark did not
// run.
double g_microsecondsPerStep = 0.0;

glm::vec3 RandomPoint(std::mt19937& random) {
    std::uniform_real_distribution<float> coordinate(-kHalfArea, kHalfArea);
    // Between the pillars: pillars stand on multiples of 4 (x) and 5 (z) plus 2 and 2.5.
    const float x = std::floor(coordinate(random) / 4.0f) * 4.0f;
    // Rounding down gives multiples of 5, halfway between the pillar rows: 7.3 becomes 5, with
    // rows at 2.5 and 7.5. The lowest draws land on -50, outside kHalfArea but still on the
    // ground, which reaches 53 each way.
    const float z = std::floor(coordinate(random) / 5.0f) * 5.0f;
    return {x, 0.0f, z};
}

// Counts fixed steps and gives its agent a new goal when it has arrived.
class Walker : public Component {
public:
    explicit Walker(std::mt19937* random) : random_(random) {}
    void FixedUpdate() override {
        ++steps;
        NavMeshAgent* agent = GetComponent<NavMeshAgent>();
        // A new goal is set before the agent comes to rest, which keeps the crowd walking for the
        // whole measurement.
        if (agent && (!agent->HasPath() || agent->GetRemainingDistance() < 1.0f)) agent->SetDestination(RandomPoint(*random_));
    }
    // Shared by all walkers, so one fixed step adds kAgents to it. LateWaveFixedStep divides by
    // that number again.
    static inline int64_t steps = 0;

private:
    std::mt19937* random_;
};

// A player-like body running between random points; it hears its trigger contacts.
class Runner : public Component {
public:
    explicit Runner(std::mt19937* random) : random_(random) {}
    void FixedUpdate() override {
        // Used without a null check: whoever adds a Runner must also give the object a Rigidbody.
        auto* body = GetComponent<Rigidbody>();
        const glm::vec3 position = transform().GetPosition();
        // The age limit gives a body that is held up by a pillar a new goal after about 300 fixed
        // steps.
        if (glm::distance(position, goal_) < 1.0f || ++age_ > 300) {
            goal_ = RandomPoint(*random_);
            age_ = 0;
        }
        glm::vec3 direction = goal_ - position;
        direction.y = 0.0f;
        // Normalizing a zero vector would give NaN and pass it on to the body's velocity, so a
        // tiny distance is left as it is.
        if (glm::length(direction) > 0.01f) direction = glm::normalize(direction);
        // The vertical speed is carried over, because SetVelocity replaces the whole vector and
        // would otherwise cancel the fall each step.
        const float fall = body->GetVelocity().y;
        body->SetVelocity(direction * 5.0f + glm::vec3(0, fall, 0));
    }
    void OnTriggerEnter(Collider&) override { ++contacts; }
    void OnTriggerStay(Collider&) override { ++contacts; }
    static inline int64_t contacts = 0;

private:
    std::mt19937* random_;
    glm::vec3 goal_{0.0f};
    int age_ = 0;
};

// The ground and pillars are placed before the navigation mesh is built, and the agents and bodies
// after it. The generator is shared, so changing the order or number of draws moves everything
// placed later.
void BuildLateWave(World& world, std::mt19937& random) {
    GameObject* ground = world.CreateGameObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>(glm::vec3(2 * kHalfArea + 10, 1, 2 * kHalfArea + 10));
    // The grid has 25 x 20 = 500 places but stops at 499, so that the ground makes 500 static
    // colliders. The last corner stays empty.
    int pillars = 0;
    for (int i = 0; i < 25 && pillars < 499; ++i) {
        for (int k = 0; k < 20 && pillars < 499; ++k) {
            GameObject* pillar = world.CreateGameObject("Pillar");
            pillar->transform().SetPosition({-50.0f + 2.0f + 4.0f * i, 1.0f, -50.0f + 2.5f + 5.0f * k});
            pillar->AddComponent<BoxCollider>(glm::vec3(1, 2, 1));
            ++pillars;
        }
    }
    world.GetService<NavMesh>().Build();
    for (int i = 0; i < kAgents; ++i) {
        GameObject* enemy = world.CreateGameObject("Enemy");
        enemy->transform().SetPosition(RandomPoint(random));
        enemy->AddComponent<CapsuleCollider>(0.4f, 1.8f, 1, glm::vec3(0, 0.9f, 0));
        enemy->AddComponent<NavMeshAgent>();
        enemy->AddComponent<Walker>(&random);
        // A child of the enemy, so the trigger travels with it, one unit up and 0.6 along its
        // local z axis.
        GameObject* damage = world.CreateGameObject("Damage", &enemy->transform());
        damage->SetTag("Damage");
        damage->transform().SetLocalPosition({0, 1, 0.6f});
        damage->AddComponent<SphereCollider>(0.5f)->SetIsTrigger(true);
    }
    for (int i = 0; i < kBodies; ++i) {
        GameObject* player = world.CreateGameObject("Player");
        player->transform().SetPosition(RandomPoint(random) + glm::vec3(0, 1, 0));
        player->AddComponent<CapsuleCollider>(0.4f, 2.0f);
        // Without the frozen rotation, contacts could tip the capsule over.
        player->AddComponent<Rigidbody>()->SetFreezeRotation(true);
        player->AddComponent<Runner>(&random);
    }
}

void LateWaveFixedStep(benchmark::State& state) {
    WorldConfig config;
    config.name = "bench";
    config.logOutput = false;
    World world(config);
    World::Scope scope(world);
    // The fixed seed repeats the same layout from run to run. Walkers and runners keep a pointer
    // to this generator, so it has to live until the last Step.
    std::mt19937 random(7);
    BuildLateWave(world, random);
    const float dt = world.GetTime().fixedDeltaTime;  // each frame runs exactly one fixed step
    for (int i = 0; i < 100; ++i) world.Step(dt);     // let the crowd spread out

    // Drops the steps of the warm-up and of earlier calls, since the benchmark library may call
    // this function several times while it looks for an iteration count.
    Walker::steps = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) world.Step(dt);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // With 14000 counted steps and 70 agents this is 200 fixed steps; if they took 0.06 s, the
    // result is 300 microseconds each. The check for zero avoids a division by zero. A later call
    // overwrites the result of an earlier one.
    const int64_t fixedSteps = Walker::steps / kAgents;
    g_microsecondsPerStep = fixedSteps > 0 ? seconds * 1e6 / static_cast<double>(fixedSteps) : 0.0;
    state.counters["us_per_fixed_step"] = g_microsecondsPerStep;
    state.counters["trigger_callbacks"] = static_cast<double>(Runner::contacts);
    // A warning makes the run fail instead of reporting the time of a scene that was not set up as
    // intended.
    if (world.GetLog().Count(LogLevel::Warning) > 0) state.SkipWithError("the scene logged warnings");
}

BENCHMARK(LateWaveFixedStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksAndReport(argc, argv, [] {
        // The stored value is in microseconds, so 300 prints as 0.300 ms against the budget.
        std::printf("One fixed step of a late wave (%d agents, %d dynamic bodies, 500 static colliders, %d triggers): "
                    "%.3f ms (budget 0.5 ms)\n",
                    kAgents, kBodies, kAgents, g_microsecondsPerStep / 1000.0);
    });
}
