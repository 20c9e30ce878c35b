/*
 * Runs navigation agents in a small world with a walled floor and checks where they end up, frame
 * by frame. The fixture registers two scenes; a test loads the yard, places agents in it, gives
 * them destinations and steps the world, then reads positions, velocities and the log. The scene
 * is loaded before agents are placed, because the mesh follows the loaded scene. Bounds are loose
 * where the exact route does not matter, and exact where an agent must not move at all.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::HasLogContaining;

namespace {

// A 20 x 20 floor with a wall across the middle (x = 0, z from -4 to 4) between the two sides.
void BuildYard(World& world) {
    // The floor box is 1 thick and centred at -0.5, so its top lies at y = 0, the height the
    // agents walk on.
    GameObject* floor = world.CreateGameObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>(glm::vec3(20, 1, 20));
    GameObject* wall = world.CreateGameObject("Wall");
    // The wall is 1 thick, so it fills x from -0.5 to 0.5. Its ends at z = -4 and 4 leave a gap of
    // 6 on each side of the floor.
    wall->transform().SetPosition({0, 1, 0});
    wall->AddComponent<BoxCollider>(glm::vec3(1, 2, 8));
}

// One step is 0.02 s, so 50 steps make a second; the step counts below are written as 50 times the
// seconds. Scenes have to be registered before a test can load them by name.
class NavMeshAgentTest : public test_support::WorldFixture {
protected:
    NavMeshAgentTest() {
        dt = 0.02f;
        world.Scenes().Register("Yard", BuildYard);
        world.Scenes().Register("Empty", [](World&) {});
    }

    // The position is set before the agent component is added, so the agent starts out where the
    // test wants it. The test gets a bare pointer; the object belongs to the world.
    NavMeshAgent* Agent(const glm::vec3& position) {
        GameObject* enemy = world.CreateGameObject("Enemy");
        enemy->transform().SetPosition(position);
        enemy->AddComponent<CapsuleCollider>(0.5f, 2.0f, 1, glm::vec3(0, 1, 0));
        return enemy->AddComponent<NavMeshAgent>();
    }

    void LoadYard() {
        world.LoadScene("Yard");
        // One frame runs after the load, so a test begins in a scene that has already been stepped
        // once.
        Step();
    }
};

TEST_F(NavMeshAgentTest, WalksAroundTheWallAndStopsWithinItsStoppingDistance) {
    LoadYard();
    NavMeshAgent* agent = Agent({-6, 0, 0});
    agent->SetStoppingDistance(1.0f);
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    EXPECT_TRUE(agent->HasPath());

    float widest = 0.0f;
    bool crossedWall = false;
    for (int i = 0; i < 50 * 15; ++i) {
        Step();
        const glm::vec3 p = agent->transform().GetPosition();
        widest = std::max(widest, std::abs(p.z));
        // This is the wall's footprint seen from above. The flag stays set, so a single frame
        // inside the wall is enough to fail the test.
        if (std::abs(p.x) < 0.5f && std::abs(p.z) < 4.0f) crossedWall = true;
    }
    const glm::vec3 end = agent->transform().GetPosition();
    EXPECT_FALSE(crossedWall);
    // Start and goal both lie on z = 0, so a z beyond 4 can only come from a detour round an end
    // of the wall.
    EXPECT_GT(widest, 4.0f) << "it went round the end of the wall";
    // The distance is taken in the x-z plane, so a small height difference between agent and goal
    // does not count.
    const float left = glm::distance(glm::vec2(end.x, end.z), glm::vec2(6, 0));
    EXPECT_LE(left, 1.0f + 0.05f);
    EXPECT_GT(left, 0.3f) << "it stopped at its stopping distance, not on the point";
    EXPECT_LE(agent->GetRemainingDistance(), 1.05f);
    EXPECT_NEAR(glm::length(agent->GetVelocity()), 0.0f, 0.05f);
    EXPECT_NEAR(end.y, 0.0f, 0.2f) << "on the floor";
    EXPECT_GT(agent->transform().Forward().x, 0.3f) << "turned toward where it walked";
    EXPECT_THAT(log(), test_support::HasNoEntriesOf(LogLevel::Warning));
}

// Like an enemy: every frame it sets its destination to the target and turns itself toward it.
class Chaser : public Component {
public:
    void Update() override {
        const glm::vec3 goal = target + glm::vec3(0, 0, 0.5f * std::sin(world().TimeNow()));
        GetComponent<NavMeshAgent>()->SetDestination(goal);
        transform().Rotate({0, 1, 0}, 1.0f);
    }
    glm::vec3 target{0.0f};
};

TEST_F(NavMeshAgentTest, DestinationSetEveryFrameKeepsTheAgentGoing) {
    LoadYard();
    NavMeshAgent* agent = Agent({-8, 0, 6});
    agent->SetStoppingDistance(0.5f);
    auto* chaser = agent->gameObject().AddComponent<Chaser>();
    chaser->target = {8, 0, 6};
    float fastest = 0.0f;
    for (int i = 0; i < 50 * 6; ++i) {
        Step();
        fastest = std::max(fastest, glm::length(agent->GetVelocity()));
    }
    // The test sets no speed, so 3.5 is the agent's default. Starting a new path on each request
    // must not make it brake or begin again from rest.
    EXPECT_NEAR(fastest, 3.5f, 0.1f) << "it reaches full speed";
    EXPECT_GT(agent->transform().GetPosition().x, 7.4f) << "16 m in about 5 s, up to its stopping distance";
    EXPECT_THAT(log(), test_support::HasNoEntriesOf(LogLevel::Warning));
}

TEST_F(NavMeshAgentTest, StoppedAgentHoldsAndResumes) {
    LoadYard();
    // The line z = 6 runs clear of the wall, so x alone shows the progress.
    NavMeshAgent* agent = Agent({-6, 0, 6});
    ASSERT_TRUE(agent->SetDestination({6, 0, 6}));
    Step(50);
    const float x = agent->transform().GetPosition().x;
    EXPECT_GT(x, -4.0f);
    agent->SetIsStopped(true);
    Step(50);
    const float braked = agent->transform().GetPosition().x;
    EXPECT_LT(braked - x, 2.0f) << "it brakes within a few steps";
    // By now a full second of braking has passed, so 25 more frames must leave x exactly where it
    // was.
    Step(25);
    EXPECT_FLOAT_EQ(agent->transform().GetPosition().x, braked);
    // No new destination is given: the agent has to remember the one from before the stop.
    agent->SetIsStopped(false);
    Step(50 * 6);
    EXPECT_NEAR(agent->transform().GetPosition().x, 6.0f, 0.1f);
}

TEST_F(NavMeshAgentTest, BadInputWarnsAndChangesNothing) {
    LoadYard();
    NavMeshAgent* agent = Agent({-6, 0, 0});
    EXPECT_FALSE(agent->SetDestination({50, 0, 50})) << "far outside the floor";
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Warning, "is not on the navigation mesh"));
    // NaN makes every ordinary comparison false, so it can slip through a range check and has to
    // be refused on its own account.
    EXPECT_FALSE(agent->SetDestination({NAN, 0, 0}));
    EXPECT_FALSE(agent->HasPath());
    Step(10);
    EXPECT_FLOAT_EQ(agent->transform().GetPosition().x, -6.0f);

    // An agent off the mesh warns once and stays where it is.
    log().Clear();
    // The floor reaches only 10 from the centre, so this agent starts with no mesh within reach.
    NavMeshAgent* lost = Agent({100, 0, 100});
    Step(20);
    EXPECT_FALSE(agent->SetDestination({NAN, 0, 0}));
    EXPECT_FALSE(lost->SetDestination({6, 0, 0}));
    Step(20);
    size_t offMesh = 0;
    // Each match adds 1 to the count. The wording matters: this text says "a navigation mesh",
    // while a refused destination is logged with "the navigation mesh" and is not counted.
    for (const auto& e : log().Entries()) offMesh += e.text.find("is not on a navigation mesh") != std::string::npos;
    EXPECT_EQ(offMesh, 1u);
    EXPECT_FLOAT_EQ(lost->transform().GetPosition().x, 100.0f);
    EXPECT_FALSE(lost->IsOnNavMesh());

    // Carried onto the mesh by code, it joins the crowd.
    lost->transform().SetPosition({-6, 0, -6});
    // Joining happens during a step, so a frame has to run between moving the agent and giving it
    // a destination.
    Step();
    EXPECT_TRUE(lost->IsOnNavMesh());
    EXPECT_TRUE(lost->SetDestination({-6, 0, 6}));
}

TEST_F(NavMeshAgentTest, MeshFollowsTheLoadedScene) {
    // The service is fetched once and used across both scene loads; only the mesh inside it
    // changes.
    NavMesh& mesh = world.GetService<NavMesh>();
    LoadYard();
    glm::vec3 onMesh;
    EXPECT_TRUE(mesh.SamplePosition({3, 0.5f, 3}, &onMesh, 1.0f));
    EXPECT_NEAR(onMesh.y, 0.0f, 0.2f);
    // The nearest wall face is 0.5 from this point, so a search radius of 0.3 can't reach walkable
    // ground.
    EXPECT_FALSE(mesh.SamplePosition({0, 0, 0}, &onMesh, 0.3f)) << "inside the wall";
    const std::vector<glm::vec3> path = mesh.CalculatePath({-6, 0, 0}, {6, 0, 0});
    // A straight way would be two points, start and end. A third one means at least one corner.
    ASSERT_GE(path.size(), 3u) << "the way bends round the wall";

    world.LoadScene("Empty");
    Step();
    EXPECT_FALSE(mesh.SamplePosition({3, 0, 3}, &onMesh, 1.0f));
    EXPECT_FALSE(mesh.HasMesh());
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Warning, "No navigation mesh for scene 'Empty'"));

    // Built again on request, from what stands now.
    BuildYard(world);
    // No frame runs between the request and the query, so the new mesh must be ready by the time
    // the query needs it.
    mesh.RequestRebuild();
    EXPECT_TRUE(mesh.SamplePosition({3, 0, 3}, &onMesh, 1.0f));
}

TEST_F(NavMeshAgentTest, AgentsOnOtherClientsAreNotMovedByTheCrowd) {
    LoadYard();
    // The two start a metre apart, and the straight way of this one to x = -3 leads right through
    // the other. An agent that avoids or pushes its neighbours would shift it.
    NavMeshAgent* mine = Agent({-6, 0, 0.2f});
    NavMeshAgent* remote = Agent({-5, 0, 0});
    ASSERT_TRUE(mine->SetDestination({-3, 0, 0}));
    Step(100);
    EXPECT_FLOAT_EQ(remote->transform().GetPosition().x, -5.0f) << "only its owner's poses move it";
    // A position set from outside must also last: five frames later the agent has not been pulled
    // back to its old place.
    remote->transform().SetPosition({-5, 0, 3});
    Step(5);
    EXPECT_FLOAT_EQ(remote->transform().GetPosition().z, 3.0f);
}

}  // namespace
