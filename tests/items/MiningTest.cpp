// Mining resources: hits, ejections, running out, respawning and the registry of mined kinds.
#include <functional>
#include <limits>

#include "ItemTestKit.h"
#include "items/ToolStats.h"
#include "items/mining/GlobalResourcesMined.h"
#include "items/mining/Resource.h"
#include "platform/physics/Physics.h"
#include "player/interaction/TestCharacterController.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using namespace items_test;
using test_support::HasLogContaining;
using test_support::HasLogEntry;

namespace {

// Strikes mineable resources through Resource::Interact and checks what they lose, drop, log and
// report to the registry. A test builds its resource with MakeResource, puts a tool in the miner's
// single slot with HoldTool where one is needed, strikes with Hit and counts the results with
// Ores. World, miner and registry are shared by the cases of a looping test, so loops empty the
// hand and compare ore counts with a count taken before the hit. Time passes only through Step and
// StepSeconds, so several hits in a row fall within one frame.
class MiningTest : public test_support::WorldFixture {
protected:
    MiningTest() {
        RegisterSlotTemplates(world);
        // Resources name this template in their material field. The id it sets is what Ores
        // counts; a Spark has no Item1 and so never enters that count.
        world.Templates().Register("Ore", [](GameObject& root) { root.AddComponent<Item1>()->id = "ore"; });
        world.Templates().Register("Spark", [](GameObject&) {});
        registry = world.CreateGameObject("Registry")->AddComponent<GlobalResourcesMined>();
        // The miner is a robot-style interaction component: no screen, keys or contacts, only its
        // equipment and the pull of its drops.
        GameObject* minerObject = world.CreateGameObject("Miner");
        miner = minerObject->AddComponent<TestCharacterController>();
        miner->isAI = true;
        miner->otherInventory = MakeInventory(world, nullptr, 1, "Hand");
        Step();
    }

    // The callback runs after the defaults and before the Step, so it can override them and its
    // values are in place when the resource lives through its first frame. Fields a test sets on
    // the returned pointer come after that frame.
    template <class Setup>
    Resource* MakeResource(const std::string& id, float health, Setup setup) {
        GameObject* go = world.CreateGameObject(id);
        go->transform().SetPosition(glm::vec3(10.0f, 0.0f, 0.0f));
        // No test assigns the resource's visual or col, yet the respawn test reads both. This
        // child and the collider therefore have to exist before the Step.
        world.CreateGameObject("Visual", &go->transform());
        go->AddComponent<BoxCollider>(glm::vec3(1.0f));
        auto* resource = go->AddComponent<Resource>();
        resource->id = id;
        resource->material = "Ore";
        resource->health = health;
        setup(*resource);
        Step();
        return resource;
    }
    Resource* MakeResource(const std::string& id, float health = 1.0f) {
        return MakeResource(id, health, [](Resource&) {});
    }
    // The miner has one slot, so a test that changes tools clears it first. currentStats is filled
    // by hand from the first level, which makes miningSpeed the health that one hit takes.
    void HoldTool(ToolStats::ToolType type, float miningSpeed) {
        Item1* tool = MakeItem(world, "tool", 1, 1, false);
        auto* stats = tool->gameObject().AddComponent<ToolStats>();
        stats->tooltype = type;
        stats->levelStats = {{miningSpeed}};
        stats->currentStats = stats->levelStats[0];
        miner->otherInventory->slots[0]->AddUnits(*tool, 1);
    }
    // The miner is passed as the one who interacts: its slot is searched for the tool and its
    // flyToMeItems receives the drops.
    void Hit(Resource& resource, int times = 1) {
        for (int i = 0; i < times; ++i) resource.Interact(miner->gameObject());
    }
    // Counts ores in the whole world, including those left by earlier cases. The comparison adds 1
    // for an ore and 0 for any other item.
    size_t Ores() {
        size_t n = 0;
        for (Item1* item : world.FindObjectsOfType<Item1>()) n += item->id == "ore";
        return n;
    }

    GlobalResourcesMined* registry = nullptr;
    TestCharacterController* miner = nullptr;
};

// Without a tool a hit takes 1 health: 1 becomes 0 and nothing drops, then 0 becomes -1 and one
// ejection follows. With the 3.5 pickaxe 1 - 3.5 = -2.5, and the part unit counts as a whole one,
// so three ejections follow. After ejecting, health is back at its starting value.
TEST_F(MiningTest, HealthBelowZeroEjectsOncePerUnitOfOvershoot) {
    struct Case {
        const char* what;
        float miningSpeed;  // 0: no tool needed
        int hits;
        size_t drops;
        float healthAfter;
    };
    const Case cases[] = {
        {"a hit to exactly 0 waits", 0.0f, 1, 0, 0.0f},
        {"the next hit ejects once and restores", 0.0f, 2, 1, 1.0f},
        {"a 3.5 pickaxe ejects three times", 3.5f, 1, 3, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The miner outlives the case. A tool or a list of flying items left over would spoil the
        // next tool choice and the count below.
        miner->otherInventory->slots[0]->Clear();
        miner->flyToMeItems.clear();
        Resource* rock = MakeResource("rock");
        rock->otherMaterials = {"Spark"};
        if (c.miningSpeed > 0.0f) {
            rock->needsToolToBeMined = true;
            rock->toolNeeded = MakeItem(world, "pickaxe");
            HoldTool(ToolStats::ToolType::pickaxe, c.miningSpeed);
        }
        const size_t before = Ores();
        Hit(*rock, c.hits);
        EXPECT_EQ(Ores() - before, c.drops);
        EXPECT_EQ(miner->flyToMeItems.size(), 2 * c.drops);  // each ore and each spark fly to the miner
        EXPECT_FLOAT_EQ(rock->health, c.healthAfter);
        world.DestroyImmediate(&rock->gameObject());
    }
}

// Health 0.5 minus 1 is below zero, so here a single hit is enough for one ejection. An amount of
// 2 allows two ejections that leave the tree standing; the third finds nothing left, drops once
// more and finishes it.
TEST_F(MiningTest, AFiniteResourceRunsOutOnItsLastEjectionAndComesBack) {
    Resource* tree = MakeResource("tree", 0.5f, [](Resource& r) {
        r.isFinite = true;
        r.amountResource = 2;
        r.canRespawn = true;
        r.respawnTime = 1.0f;
    });

    Hit(*tree, 2);
    EXPECT_FALSE(tree->isFinished);
    Hit(*tree);
    EXPECT_TRUE(tree->isFinished);
    EXPECT_EQ(Ores(), 3u);  // the finishing ejection still drops
    EXPECT_FALSE(tree->visual->activeSelf());
    EXPECT_FALSE(tree->col->enabled());

    // Just past the respawn time of 1 second. The tree returns with visual, collider and its full
    // amount of 2.
    StepSeconds(1.1);
    EXPECT_FALSE(tree->isFinished);
    EXPECT_TRUE(tree->visual->activeSelf());
    EXPECT_TRUE(tree->col->enabled());
    EXPECT_EQ(tree->currentAmount, 2);
}

TEST_F(MiningTest, AFinishedVeinGivesItsDropsOnce) {
    // A second miner with the same kind of tool, as the companion robot is.
    GameObject* robotObject = world.CreateGameObject("Robot");
    auto* robot = robotObject->AddComponent<TestCharacterController>();
    robot->isAI = true;
    robot->otherInventory = MakeInventory(world, nullptr, 1, "RobotHand");
    // 1 - 5.5 = -4.5, which rounds up to the five ejections.
    HoldTool(ToolStats::ToolType::pickaxe, 5.5f);  // one hit asks for five ejections
    // Both hands refer to the same tool item, so the robot's hit is not turned away for lack of a
    // tool.
    robot->otherInventory->slots[0]->AddUnits(*miner->otherInventory->slots[0]->item, 1);
    Step();
    struct Case {
        const char* what;
        std::function<void(Resource&)> afterwards;
    };
    const Case cases[] = {
        {"the rest of the finishing hit", [](Resource&) {}},
        {"its own timer while hidden", [&](Resource&) { StepSeconds(2.0); }},
        {"later hits by the player and the robot",
         [&](Resource& vein) {
             Hit(vein, 2);
             vein.Interact(robot->gameObject());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = Ores();
        Resource* vein = MakeResource("vein", 1.0f, [&](Resource& r) {
            r.isFinite = true;
            // One ejection uses up the amount and the next finishes the vein, so three of the five
            // asked for must be dropped from the hit.
            r.amountResource = 1;  // two ejections in all
            r.canRespawn = true;
            // Far longer than the 2 seconds a case waits, so the vein cannot come back and rightly
            // eject again.
            r.respawnTime = 100.0f;
            r.ejectsMaterialAutomatically = true;
            r.ejectMaterialAutomaticallyTime = 0.5f;
            r.needsToolToBeMined = true;
            r.toolNeeded = MakeItem(world, "pickaxe");
        });
        Hit(*vein);
        EXPECT_TRUE(vein->isFinished);
        c.afterwards(*vein);
        EXPECT_EQ(Ores() - before, 2u);
        world.DestroyImmediate(&vein->gameObject());
    }
}

// A speed of 1000 would ask for 999 ejections. With infinity the health becomes minus infinity,
// which no number of added units brings back above zero, so only the limit ends the hit. The same
// rock serves both speeds, hence health must be a plain 1 again after the first.
TEST_F(MiningTest, OneHitEjectsAtMostABoundedNumberOfTimes) {
    Resource* rock = MakeResource("rock", 1.0f, [&](Resource& r) {
        r.needsToolToBeMined = true;
        r.toolNeeded = MakeItem(world, "pickaxe");
    });
    for (float speed : {1000.0f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(speed);
        miner->otherInventory->slots[0]->Clear();
        HoldTool(ToolStats::ToolType::pickaxe, speed);
        const size_t before = Ores();
        Hit(*rock);
        EXPECT_EQ(Ores() - before, static_cast<size_t>(Resource::kMaxEjectionsPerHit));
        EXPECT_FLOAT_EQ(rock->health, 1.0f);
    }
    EXPECT_THAT(world.GetLog(), HasLogContaining(LogLevel::Warning, "took more health than"));
}

TEST_F(MiningTest, AResourceThatCannotRespawnIsDestroyedAndOneEjectingOnDepletionDropsOnlyThen) {
    // A Ref turns false once its object is destroyed, which the last check needs; a raw pointer
    // could not tell.
    Ref<Resource> vein = MakeResource("vein", 0.5f, [](Resource& r) {
        r.isFinite = true;
        r.ejectOnDepleted = true;
        r.amountResource = 1;
    });
    // 0.5 - 1 is below zero, so this hit does eject, but with ejectOnDepleted it merely uses up
    // the amount and drops nothing.
    Hit(*vein);
    EXPECT_EQ(Ores(), 0u);
    Hit(*vein);
    const size_t drops = Ores();
    // The number dropped on depletion is not fixed, so the test checks the range 1 to 4 and that
    // all of them fly to the miner.
    EXPECT_GE(drops, 1u);
    EXPECT_LE(drops, 4u);
    EXPECT_EQ(miner->flyToMeItems.size(), drops);
    Step();
    EXPECT_FALSE(vein);
}

TEST_F(MiningTest, AHitWithoutTheRightToolDoesNothing) {
    struct Case {
        const char* what;
        bool toolNeededSet, holdTool, toolHasStats;
        ToolStats::ToolType type;
        LogLevel level;
        const char* log;  // nullptr: silent
    };
    const Case cases[] = {
        {"an axe on a rock", true, true, true, ToolStats::ToolType::axe, LogLevel::Info,
         "You don't have the correct tool on your inventory"},
        {"an empty hand", true, false, true, ToolStats::ToolType::pickaxe, LogLevel::Info, nullptr},
        {"a tool without stats", true, true, false, ToolStats::ToolType::pickaxe, LogLevel::Error,
         "No tool found. You need to add a TOOLSTATS script to rock"},
        {"no tool authored", false, true, true, ToolStats::ToolType::pickaxe, LogLevel::Error,
         "No tool found. You need to add a [toolNeeded] to rock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a message from an earlier case could satisfy the check of the current one.
        world.GetLog().Clear();
        miner->otherInventory->slots[0]->Clear();
        Resource* rock = MakeResource("rock");
        rock->needsToolToBeMined = true;
        if (c.toolNeededSet) rock->toolNeeded = MakeItem(world, "pickaxe");
        // A speed of 5 would take the rock from 1 to -4, so an unchanged health shows that the hit
        // was refused before any damage.
        if (c.holdTool && c.toolHasStats) HoldTool(c.type, 5.0f);
        if (c.holdTool && !c.toolHasStats)
            miner->otherInventory->slots[0]->AddUnits(*MakeItem(world, "stick"), 1);
        Hit(*rock);
        EXPECT_FLOAT_EQ(rock->health, 1.0f);
        EXPECT_EQ(Ores(), 0u);
        if (c.log) {
            EXPECT_THAT(world.GetLog(), HasLogEntry(c.level, c.log));
        }
        world.DestroyImmediate(&rock->gameObject());
    }
}

TEST_F(MiningTest, TheFirstEjectionOfAKindIsAnnouncedOnce) {
    int announced = 0;
    GlobalResourcesMined::NewResourceMinedEvent.Add([&] { ++announced; });
    Resource* first = MakeResource("rock");
    Resource* second = MakeResource("rock");
    Resource* tree = MakeResource("tree");
    // Four hits go 1, 0, eject and restore, 0, eject: two ejections of one kind. The second rock
    // has the same id, so its ejection is no news either.
    Hit(*first, 4);
    Hit(*second, 2);
    EXPECT_EQ(announced, 1);
    Hit(*tree, 2);
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(registry->allResourcesIDs, (std::vector<std::string>{"rock", "tree"}));

    // A second registry removes its own object within a frame and leaves the first one as the
    // instance.
    Ref<GameObject> another = world.CreateGameObject("Registry2");
    another->AddComponent<GlobalResourcesMined>();
    Step();
    EXPECT_FALSE(another);
    EXPECT_EQ(GlobalResourcesMined::Instance(), registry);
}

TEST_F(MiningTest, AutomaticEjectionsDropWhereTheyLand) {
    MakeResource("spring", 1.0f, [](Resource& r) {
        r.ejectsMaterialAutomatically = true;
        r.ejectMaterialAutomaticallyTime = 0.5f;
    });
    // With 0.5 seconds between ejections, 1.1 seconds covers those at 0.5 and 1.0 but not the one
    // at 1.5.
    StepSeconds(1.1);
    EXPECT_EQ(Ores(), 2u);
    // Nobody struck the spring, so there is no one for the drops to fly to. They appear 2 above
    // the resource, scattered sideways up to kDropSpread.
    EXPECT_TRUE(miner->flyToMeItems.empty());
    for (Item1* item : world.FindObjectsOfType<Item1>()) {
        if (item->id != "ore") continue;
        const glm::vec3 offset = item->transform().GetPosition() - glm::vec3(10.0f, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(offset.y, 2.0f);
        EXPECT_LE(std::abs(offset.x), Resource::kDropSpread);
        EXPECT_LE(std::abs(offset.z), Resource::kDropSpread);
    }
}

}  // namespace
