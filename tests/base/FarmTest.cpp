// The farm plot: watered growth through the plant's steps, harvest by picking the plant up,
// watering with buckets and the robot seats.
#include "base/buildings/Building.h"
#include "base/farm/FarmingBuilding.h"
#include "base/robot/AICharacters.h"
#include "items/Consumable1.h"
#include "items/ItemTestKit.h"
#include "items/Seed.h"
#include "player/interaction/TestCharacterController.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using namespace items_test;
using test_support::HasLogEntry;

namespace {

// A plot with three seed slots, a water slot, empty bars and plant positions at x = 0, 1, 2.
// Seeds have three plant steps.
class FarmTest : public test_support::WorldFixture {
protected:
    // Fills the plot while its root is inactive and activates it last, so its components start
    // with slots, bars and positions in place. The final step lets the plot find the character,
    // which therefore has to exist before it.
    FarmTest() {
        RegisterSlotTemplates(world);
        GameObject* character = world.CreateGameObject("Character");
        character->SetTag("Player");
        hands = world.CreateGameObject("Interaction", &character->transform())
                    ->AddComponent<TestCharacterController>();
        hands->isAI = true;  // no screen in these tests
        hands->defaultPos = glm::vec3(0.0f);
        // The three templates share the item id "plant", so the tests tell the steps apart by
        // object name, such as "Bush(Clone)".
        for (const char* step : {"Sprout", "Bush", "Plant"}) {
            world.Templates().Register(step,
                                       [](GameObject& root) { root.AddComponent<Item1>()->id = "plant"; });
            steps.push_back(world.Prototype(step));
        }
        GameObject* root = world.CreateGameObject("FarmPlot");
        root->SetActive(false);
        GameObject* canvas = world.CreateGameObject("Canvas", &root->transform());
        canvas->SetActive(false);
        root->AddComponent<Building>()->inventoryCanvas = canvas;
        farm = root->AddComponent<FarmingBuilding>();
        Inventory1* seeds = MakeInventory(world, &canvas->transform(), 3, "Seeds");
        for (int i = 0; i < 3; ++i) {
            farm->seedSlots.push_back(seeds->slots[static_cast<size_t>(i)]);
            auto* bar = world.CreateGameObject("GrowBar", &canvas->transform())->AddComponent<Image>();
            bar->SetFillAmount(0.0f);
            farm->seedGrowBars.emplace_back(bar);
            GameObject* at = world.CreateGameObject("PlantPosition", &root->transform());
            // Slot i gets the position x = i, so a plant's place shows which slot it grew from.
            at->transform().SetPosition(glm::vec3(static_cast<float>(i), 0.0f, 0.0f));
            farm->plantPositions.emplace_back(&at->transform());
        }
        farm->waterSlot = MakeInventory(world, &canvas->transform(), 1, "Water")->slots[0];
        farm->waterBar = world.CreateGameObject("WaterBar", &canvas->transform())->AddComponent<Image>();
        farm->waterBar->SetFillAmount(0.0f);
        // Bucket runs a frame of its own; the plot is still inactive here and takes no part in it.
        farm->water = Bucket(false);
        root->SetActive(true);
        Step();
    }

    // With the default values a seed needs 1 / 0.05 = 20 s to grow fully and drinks 0.1 of the
    // water bar per second. A usage of 0 makes a seed that leaves the water level alone.
    Item1* SeedItem(float growSpeed = 0.05f, float waterUsageRate = 0.1f) {
        Item1* item = MakeItem(world, "seed");
        auto* seed = item->gameObject().AddComponent<Seed>();
        seed->growSpeed = growSpeed;
        seed->waterUsageRate = waterUsageRate;
        for (const GameObject* step : steps) seed->plantGrowSteps.emplace_back(step);
        item->gameObject().SetActive(false);  // carried in a slot
        return item;
    }
    Item1* Bucket(bool empty) {
        Item1* bucket = MakeItem(world, "bucket", 1, 1);
        auto* drink = bucket->gameObject().AddComponent<Consumable1>();
        drink->type = Consumable1::ConsumableType::drink;
        // The order matters: the last icon is the one a bucket must show after it has been
        // emptied.
        drink->icons = {Sprite::Create("full"), Sprite::Create("half"), Sprite::Create("empty")};
        drink->canConsume = !empty;
        // It must run while the bucket is still active. It also moves the rest of the world on by
        // one frame, so a bucket made in the middle of a test costs the plot a frame.
        Step();  // its start step
        bucket->gameObject().SetActive(false);
        return bucket;
    }
    void PutSeeds(int slot, Item1& seed, int units) {
        farm->seedSlots[static_cast<size_t>(slot)]->AddUnits(seed, units);
    }
    void PutWater(Item1& bucket) {
        // Cleared first, so the new item replaces whatever was in the slot.
        farm->waterSlot->Clear();
        farm->waterSlot->AddUnits(bucket, 1);
    }
    float Growth(int i) { return farm->seedGrowBars[static_cast<size_t>(i)]->GetFillAmount(); }
    float WaterLevel() { return farm->waterBar->GetFillAmount(); }

    std::vector<const GameObject*> steps;      // template prototypes
    TestCharacterController* hands = nullptr;  // the local player's interaction component
    FarmingBuilding* farm = nullptr;
};

// A bucket raises the bar by 0.3. One seed drinks 0.1 per second, so the water lasts 3 s and
// growth reaches 3 * 0.05 = 0.15. Two seeds drink 0.2 per second together, which leaves 1.5 s and
// 0.075 for each.
TEST_F(FarmTest, ABucketLastsThreeSecondsOfGrowthForOneSeedAndHalfAsLongForTwo) {
    struct Case {
        const char* what;
        int seededSlots;
        float growthEach;
    };
    const Case cases[] = {
        {"one seed", 1, 0.15f},    // 3 s at 0.05 per s
        {"two seeds", 2, 0.075f},  // 1.5 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts seeds and growth back to zero for the next case. The water needs no reset, because
        // the case before ended with the bar empty.
        for (int i = 0; i < 3; ++i) {
            farm->seedSlots[static_cast<size_t>(i)]->Clear();
            farm->seedGrowBars[static_cast<size_t>(i)]->SetFillAmount(0.0f);
        }
        for (int i = 0; i < c.seededSlots; ++i) PutSeeds(i, *SeedItem(), 1);
        PutWater(*Bucket(false));
        Step();
        // The tolerance leaves room for what the seeds may drink in the very frame the bucket is
        // poured: at 1/64 s per frame, about 0.003 for two seeds.
        EXPECT_NEAR(WaterLevel(), 0.3f, 0.01f);
        // Longer than the 3 s of the slowest case, so the bar has run dry in both.
        StepSeconds(4.0);
        EXPECT_FLOAT_EQ(WaterLevel(), 0.0f);
        for (int i = 0; i < c.seededSlots; ++i) EXPECT_NEAR(Growth(i), c.growthEach, 0.002f);
        EXPECT_FLOAT_EQ(Growth(2), 0.0f) << "an empty slot does not grow";
        const float before = Growth(0);
        StepSeconds(1.0);
        EXPECT_FLOAT_EQ(Growth(0), before) << "without water nothing grows";
    }
}

TEST_F(FarmTest, BucketsAreEmptiedIntoTheBarOnceAndTheBarStopsAtFull) {
    Item1* bucket = Bucket(false);
    // 0.9 plus a bucket's 0.3 would be 1.2, so the bar has to stop at 1. No seed is planted, so
    // nothing lowers the level afterwards.
    farm->waterBar->SetFillAmount(0.9f);
    PutWater(*bucket);
    Step();
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "YEYEYE"));
    EXPECT_FLOAT_EQ(WaterLevel(), 1.0f);
    auto* drink = bucket->GetComponent<Consumable1>();
    EXPECT_FALSE(drink->canConsume);
    EXPECT_EQ(bucket->icon, drink->icons.back()) << "shows its empty icon";
    EXPECT_EQ(farm->waterSlot->amount, 1) << "still one bucket";

    // Lowered by hand so that a second pour would show: it would lift the bar to 0.5.
    farm->waterBar->SetFillAmount(0.2f);
    Step(10);
    EXPECT_FLOAT_EQ(WaterLevel(), 0.2f) << "the emptied bucket adds nothing more";
    PutWater(*Bucket(true));
    PutWater(*MakeItem(world, "stone"));
    Step();
    EXPECT_FLOAT_EQ(WaterLevel(), 0.2f);
}

TEST_F(FarmTest, APlantGrowsThroughItsStepsAndTheNextSeedStartsOnlyAfterHarvest) {
    // Fast seeds that drink nothing: growth 1/256 per frame.
    PutSeeds(0, *SeedItem(0.25f, 0.0f), 2);
    // Growth needs water in the bar even for a seed that uses none. As nothing is drunk, the level
    // lasts for the whole test.
    farm->waterBar->SetFillAmount(0.5f);
    // The first frame both places the sprout and adds the first 1/256 of growth, so the counts
    // below start from one.
    Step();
    ASSERT_TRUE(farm->plantsGrown[0]);
    EXPECT_EQ(farm->plantsGrown[0]->GetName(), "Sprout(Clone)");
    EXPECT_TRUE(farm->plantsGrown[0]->activeSelf());
    // The plant stands 0.25 above the position of its slot, which is the origin for slot 0.
    EXPECT_EQ(farm->plantsGrown[0]->transform().GetPosition(), glm::vec3(0.0f, 0.25f, 0.0f));
    // 127 frames in all give 127/256, the last value below one half; the next frame reaches
    // 128/256 and swaps the sprout for the bush. Multiples of 1/256 are exact in a float, so each
    // change falls on a known frame.
    Step(126);
    EXPECT_EQ(farm->plantsGrown[0]->GetName(), "Sprout(Clone)") << "growth just below 0.5";
    Step();
    EXPECT_EQ(farm->plantsGrown[0]->GetName(), "Bush(Clone)");
    // Now at 255/256, one frame short of grown.
    Step(127);
    EXPECT_FALSE(farm->isGrown[0]);
    Step();
    EXPECT_TRUE(farm->isGrown[0]);
    EXPECT_EQ(farm->plantsGrown[0]->GetName(), "Plant(Clone)");
    EXPECT_EQ(farm->seedSlots[0]->amount, 1) << "the grown seed is used up";
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "CanCollect"));

    // A second seed is waiting in the slot, yet the finished plant keeps its place for as long as
    // it is not taken.
    Step(60);
    EXPECT_TRUE(farm->isGrown[0]) << "waits for the harvest";
    EXPECT_FLOAT_EQ(Growth(0), 1.0f);
    // Picking up is imitated by switching the plant's object off, which is what the plot reacts
    // to.
    farm->plantsGrown[0]->SetActive(false);  // picked up
    Step();
    EXPECT_FALSE(farm->isGrown[0]);
    EXPECT_FALSE(farm->plantsGrown[0]);
    EXPECT_FLOAT_EQ(Growth(0), 0.0f);
    // Harvest and planting take separate frames: the first only clears the plant and the bar, and
    // this one starts the next seed.
    Step();
    ASSERT_TRUE(farm->plantsGrown[0]) << "the second seed starts";
    EXPECT_EQ(farm->plantsGrown[0]->GetName(), "Sprout(Clone)");
}

TEST_F(FarmTest, ASeatHidesTheAssignedRobotBesideThePlotAndPressingItAgainFreesIt) {
    ASSERT_EQ(farm->player.Get(), hands) << "found at start";
    GameObject* robotObject = world.CreateGameObject("Robot");
    auto* robot = robotObject->AddComponent<AICharacters>();
    farm->assignedTexts[1] = world.CreateGameObject("SeatLabel")->AddComponent<Text>();
    // Moved off the origin so that the robot's place can be told apart from a fixed point: (2.5,
    // 0, 5.5) is the plot's (4, 0, 4) shifted by -1.5 in x and +1.5 in z.
    farm->gameObject().transform().SetPosition(glm::vec3(4.0f, 0.0f, 4.0f));
    Step();

    farm->Assign(1);
    EXPECT_FALSE(farm->isAssigned[1]) << "no robot assigned: nothing happens";
    hands->assignedRobot = robot;
    hands->currentOutlineInteraction = farm->GetComponent<Building>()->outlineEffect;
    // Set to a state other than stop, so the check below proves that Assign changed it.
    robot->robotAction = AICharacters::RobotAction::follow;
    farm->Assign(1);
    EXPECT_TRUE(farm->isAssigned[1]);
    EXPECT_FALSE(robotObject->activeSelf());
    EXPECT_EQ(robotObject->transform().GetPosition(), glm::vec3(2.5f, 0.0f, 5.5f));
    EXPECT_EQ(robot->robotAction, AICharacters::RobotAction::stop);
    // The seat's label takes the name of the plot's object.
    EXPECT_EQ(farm->assignedTexts[1]->text, "FarmPlot");
    EXPECT_FALSE(hands->assignedRobot);

    // The character holds no robot now, as in the very first call. The seat is taken this time, so
    // the same press brings its robot back and resets the label.
    farm->Assign(1);
    EXPECT_FALSE(farm->isAssigned[1]);
    EXPECT_TRUE(robotObject->activeSelf());
    EXPECT_EQ(farm->assignedTexts[1]->text, "Assign");
}

}  // namespace
