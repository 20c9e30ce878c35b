// The companion robot: following, choosing and mining a resource, unloading into storage, pickups.
#include <glm/glm.hpp>

#include "base/buildings/Building.h"
#include "base/robot/AICharacters.h"
#include "items/ItemTestKit.h"
#include "items/mining/GlobalResourcesMined.h"
#include "items/mining/Resource.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "player/interaction/TestCharacterController.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using namespace items_test;
using test_support::HasLogEntry;

namespace {

// A robot at the origin with a 1-slot inventory (ore stacks to 2), an empty hand and a resource panel
// of one slot whose lock is child 2. "Ore" drops are triggers the robot can touch.
class RobotTest : public test_support::WorldFixture {
protected:
    // The robot's object is active from the start, so everything it reads at startup has to be
    // assigned before the Step at the end. The robot itself fills in its rigidbody and the item
    // and isRobot flag of its panel slot.
    RobotTest() {
        RegisterSlotTemplates(world);
        world.Templates().Register("Ore", [](GameObject& root) {
            auto* ore = root.AddComponent<Item1>();
            ore->id = "ore";
            ore->maxAmountStack = 2;
            root.AddComponent<SphereCollider>(0.3f)->SetIsTrigger(true);
        });
        registry = world.CreateGameObject("Registry")->AddComponent<GlobalResourcesMined>();

        GameObject* go = world.CreateGameObject("Robot");
        go->AddComponent<SphereCollider>(0.5f);
        // No gravity, so the vertical velocity stays at zero and movement comes from the robot's
        // own steering.
        go->AddComponent<Rigidbody>()->SetUseGravity(false);
        // As authored: the interaction component sits on a child, which it pins in place.
        controls = world.CreateGameObject("Body", &go->transform())->AddComponent<TestCharacterController>();
        controls->isAI = true;
        controls->defaultPos = glm::vec3(0.0f);
        controls->inventory = MakeInventory(world, &go->transform(), 1, "RobotInventory");
        // The second inventory is the hand: gathering looks for a tool here, while mined ore goes
        // into the other one.
        controls->otherInventory = MakeInventory(world, &go->transform(), 1, "Hand");
        robot = go->AddComponent<AICharacters>();
        robot->controller = controls;
        // This id is the one MakeRock gives its rocks. The drops have a different one, "ore", so
        // the chosen kind and the gathered item are not the same.
        rockKind = MakeItem(world, "rock");
        robot->resources.emplace_back(rockKind);
        Inventory1* panel = MakeInventory(world, &go->transform(), 1, "ResourcePanel");
        InventorySlot1* slot = panel->slots[0].Get();
        // The order of these two children matters: the template's own child comes first, then the
        // icon, and the lock becomes child 2, which the tests read by index.
        world.CreateGameObject("Icon", &slot->transform())->AddComponent<Image>();
        world.CreateGameObject("Lock", &slot->transform());
        robot->resourcesSlots.emplace_back(slot);
        Step();
    }

    // Makes a finite rock whose currentAmount counts down by one with each hit, so a test can read
    // the number of hits from it: 100 becomes 99 after the first.
    Resource* MakeRock(const glm::vec3& at, int ejections = 100) {
        GameObject* go = world.CreateGameObject("Rock");
        go->transform().SetPosition(at);
        world.CreateGameObject("Visual", &go->transform());
        auto* rock = go->AddComponent<Resource>();
        rock->id = "rock";
        // The name of the template registered in the constructor; the drops are made from it.
        rock->material = "Ore";
        rock->health = 0.5f;  // every hit ejects one drop
        rock->isFinite = true;
        rock->amountResource = ejections;
        Step();
        return rock;
    }
    // Makes a building with a stock of the given number of slots under a closed canvas. The
    // building finds its inventory by itself, so chest->inventory can be used once the Step here
    // has run.
    Building* MakeStorage(const glm::vec3& at, int slots, Building::BuildingType type) {
        GameObject* go = world.CreateGameObject("Chest");
        go->transform().SetPosition(at);
        GameObject* canvas = world.CreateGameObject("Canvas", &go->transform());
        MakeInventory(world, &canvas->transform(), slots, "Stock");
        canvas->SetActive(false);
        auto* building = go->AddComponent<Building>();
        building->inventoryCanvas = canvas;
        building->buildingType = type;
        Step();
        return building;
    }
    // Puts a tool straight into the hand slot, with no pickup involved. Without it SetActionGather
    // refuses to start.
    void HoldTool() {
        Item1* pick = MakeItem(world, "pickaxe", 1, 1, false);
        pick->gameObject().SetActive(false);
        controls->otherInventory->slots[0]->AddUnits(*pick, 1);
    }
    // Gives the ore kind for filling slots without spawning a drop. Prototypes are handed out as
    // const while AddUnits takes a mutable item, hence the cast.
    Item1& OrePrototype() { return *const_cast<GameObject*>(world.Prototype("Ore"))->GetComponent<Item1>(); }
    GameObject* MakeTarget(const glm::vec3& at) {
        GameObject* go = world.CreateGameObject("Player");
        go->transform().SetPosition(at);
        return go;
    }
    glm::vec3 Velocity() { return robot->enemyRigidbody->GetVelocity(); }
    // Leaves out the vertical part, which matters when the target is above the robot.
    float HorizontalSpeed() { return glm::length(glm::vec2(Velocity().x, Velocity().z)); }
    // Counts the ore items the world finds. The test compares it with an earlier count and does
    // not assume that it starts at zero.
    int Drops() {
        int n = 0;
        for (Item1* item : world.FindObjectsOfType<Item1>()) n += item->id == "ore";
        return n;
    }

    GlobalResourcesMined* registry = nullptr;
    TestCharacterController* controls = nullptr;
    AICharacters* robot = nullptr;
    Item1* rockKind = nullptr;
};

TEST_F(RobotTest, FollowingWalksOnlyBetweenTheStopDistanceAndTheChaseRadius) {
    struct Case {
        const char* what;
        glm::vec3 at;
        float speed;
    };
    // The robot stands at distance 3, walks at speed 5 up to and including distance 10, and stands
    // beyond that. In the last case the target is exactly 10 away, the direction is (0.6, 0.8, 0),
    // and dropping the vertical part leaves 5 * 0.6 = 3.
    const Case cases[] = {
        {"exactly at the stop distance", {3, 0, 0}, 0.0f},
        {"at the chase radius", {0, 0, 10}, 5.0f},
        {"beyond the chase radius", {0, 0, 10.5f}, 0.0f},
        {"above: normalised in 3D", {6, 8, 0}, 3.0f},
    };
    GameObject* player = MakeTarget({0, 0, 0});
    robot->Interact(*player);
    EXPECT_TRUE(robot->isInteracting);
    EXPECT_EQ(robot->target.Get(), &player->transform()) << "opening the menu makes the player the target";
    robot->SetActionFollow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The robot moves during a step, so it is put back to keep the distances of the next case
        // exact.
        robot->transform().SetPosition(glm::vec3(0.0f));
        player->transform().SetPosition(c.at);
        Step();
        EXPECT_NEAR(HorizontalSpeed(), c.speed, 1e-3f);
        EXPECT_FLOAT_EQ(Velocity().y, 0.0f);
        const glm::vec3 facing = robot->transform().Forward();
        EXPECT_NEAR(facing.y, 0.0f, 1e-4f) << "the look is reduced to yaw";
        // A positive dot product means less than 90 degrees off. The check also covers the cases
        // in which the robot stands still: it turns to its target all the same.
        EXPECT_GT(glm::dot(glm::vec2(facing.x, facing.z), glm::vec2(c.at.x, c.at.z)), 0.0f)
            << "turned toward it";
    }
    // The player is still at (6, 8, 0), where following would give speed 3, so the zero comes from
    // the stop action.
    robot->SetActionStop();
    Step();
    EXPECT_FLOAT_EQ(HorizontalSpeed(), 0.0f);
}

TEST_F(RobotTest, ARobotExactlyAtItsWorkingDistanceWorksAndUnloads) {
    HoldTool();
    Resource* rock = MakeRock({3, 0, 0});
    robot->FindResource(*rockKind);
    robot->SetActionGather();
    // 33 frames of 1/64 s are just over the 0.5 s between hits, so exactly one hit lands.
    Step(33);
    EXPECT_EQ(rock->currentAmount, 99) << "mined from exactly 3 away";
    EXPECT_FLOAT_EQ(HorizontalSpeed(), 0.0f);

    Building* chest = MakeStorage({0, 0, -3}, 2, Building::BuildingType::storage);
    // The ore from that hit may or may not have arrived yet. Clearing first gives a known load of
    // 2, which fills the single slot.
    controls->inventory->slots[0]->Clear();
    controls->inventory->slots[0]->AddUnits(OrePrototype(), 2);
    // One frame is enough to notice the full inventory, choose the chest and unload, because the
    // robot already stands within reach of it.
    Step();
    EXPECT_EQ(robot->targetStorage.Get(), &chest->transform());
    EXPECT_EQ(Amounts(*chest->inventory), (std::vector<int>{2, 0})) << "unloaded from exactly 3 away";
    EXPECT_TRUE(controls->inventory->slots[0]->IsEmpty());
}

TEST_F(RobotTest, ARobotEnabledAfterMiningShowsEveryKindMinedSoFar) {
    Resource* rock = MakeRock({2, 0, 0});
    GameObject& lock = robot->resourcesSlots[0]->transform().GetChild(2)->gameObject();
    robot->gameObject().SetActive(false);  // sitting in a seat
    // The rock is mined while the robot is inactive, so the robot cannot learn of it at that
    // moment and has to catch up when it is enabled.
    rock->Interact(controls->gameObject());
    robot->gameObject().SetActive(true);
    // No frame is stepped after activation, so the panel must be refreshed by the activation
    // itself.
    EXPECT_FALSE(lock.activeSelf());

    // A robot made after the mining.
    GameObject* later = world.CreateGameObject("LaterRobot");
    // Kept inactive until its resource list and panel slot are filled, so that its startup sees
    // both.
    later->SetActive(false);
    later->AddComponent<Rigidbody>()->SetUseGravity(false);
    auto* second = later->AddComponent<AICharacters>();
    second->resources.emplace_back(rockKind);
    InventorySlot1* slot = MakeInventory(world, &later->transform(), 1, "Panel")->slots[0].Get();
    world.CreateGameObject("Icon", &slot->transform())->AddComponent<Image>();
    // Added after the icon, like in the fixture, so that this lock is child 2 of its slot as well.
    GameObject* secondLock = world.CreateGameObject("Lock", &slot->transform());
    second->resourcesSlots.emplace_back(slot);
    later->SetActive(true);
    Step();
    EXPECT_FALSE(secondLock->activeSelf());
}

TEST_F(RobotTest, OnlyMinedKindsCanBeChosenAndGatheringNeedsATool) {
    InventorySlot1& slot = *robot->resourcesSlots[0];
    // The fixture sets neither of these on the slot; the robot did so at startup from its
    // resources list.
    EXPECT_TRUE(slot.isRobot);
    EXPECT_EQ(slot.item.Get(), rockKind);
    GameObject& lock = slot.transform().GetChild(2)->gameObject();
    EXPECT_TRUE(lock.activeSelf());
    Resource* rock = MakeRock({2, 0, 0});

    PointerEvent click;
    slot.OnPointerClick(click);
    EXPECT_FALSE(robot->targetResource) << "a locked kind cannot be chosen";

    rock->Interact(controls->gameObject());  // the player mines a rock once
    // One hit unlocks the kind at once, with no frame stepped.
    EXPECT_FALSE(lock.activeSelf());
    slot.OnPointerClick(click);
    EXPECT_EQ(robot->targetResource.Get(), &rock->transform());
    EXPECT_EQ(robot->target.Get(), &rock->transform());
    // The item to gather is what the rock drops, not the kind chosen in the panel.
    EXPECT_EQ(robot->gatheringItem->id, "ore");
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "Closest resource: Rock"));

    // The hand is empty in this test, so gathering is refused and the robot remains stopped even
    // though it has a target.
    robot->SetActionGather();
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Warning, "ROBOT NEEDS TOOL BEFORE GATHER"));
    EXPECT_EQ(robot->robotAction, AICharacters::RobotAction::stop);

    // No rock of this kind stands in the world. The failed search also resets the secondary
    // action, so no earlier job is resumed.
    robot->FindResource(*MakeItem(world, "gold"));
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "No resource found"));
    EXPECT_EQ(robot->secondaryAction, AICharacters::RobotAction::stop);
}

TEST_F(RobotTest, MiningHitsLandOnceMoreThanTheIntervalHasPassedAndTouchingDropsArePickedUp) {
    HoldTool();
    // Distance 2 is within the working distance, so the robot mines from where it stands and no
    // walking time enters the frame counts.
    Resource* rock = MakeRock({2, 0, 0});
    robot->FindResource(*rockKind);
    robot->SetActionGather();
    const int before = Drops();
    Step(32);  // exactly 0.5 s: not more than the interval yet
    EXPECT_EQ(Drops(), before);
    EXPECT_EQ(rock->currentAmount, 100);
    Step();
    EXPECT_EQ(rock->currentAmount, 99) << "first hit";
    // The interval starts anew at the hit: 32 more frames are again exactly 0.5 s, and the 33rd
    // lands the next hit. Hits are thus 33 frames apart.
    Step(32);
    EXPECT_EQ(rock->currentAmount, 99);
    Step();
    EXPECT_EQ(rock->currentAmount, 98) << "every further 0.5 s";

    // The drops fly in and touch the robot; a drop of another material does not go in.
    GameObject* other = world.CreateGameObject("Stone");
    other->AddComponent<Item1>()->id = "stone";
    // The stone is a trigger of the same size as the ore drops, so it can be touched just as they
    // can.
    other->AddComponent<SphereCollider>(0.3f)->SetIsTrigger(true);
    // Mining ends here, so the two hits leave two drops, which exactly fill the ore stack of 2.
    robot->SetActionStop();
    StepSeconds(2.0);
    EXPECT_EQ(controls->inventory->slots[0]->amount, 2);
    EXPECT_EQ(controls->inventory->slots[0]->item->id, "ore");
    EXPECT_TRUE(other->activeSelf());
}

TEST_F(RobotTest, AFullRobotUnloadsIntoTheNearestStorageWithRoomAndGoesBackToWork) {
    HoldTool();
    MakeRock({2, 0, 0});
    MakeStorage({-2, 0, 0}, 1,
                Building::BuildingType::other);  // nearer kinds that are not storage are skipped
    // At 2.5 the chest is farther than the other building at 2 but still within working distance,
    // so the type decides and no walking is needed.
    Building* chest = MakeStorage({0, 0, -2.5f}, 2, Building::BuildingType::storage);
    controls->inventory->slots[0]->AddUnits(OrePrototype(), 2);
    robot->FindResource(*rockKind);
    robot->SetActionGather();
    // The whole chain runs in this frame: the full inventory is noticed, the chest chosen, the ore
    // unloaded and gathering set up again.
    Step();
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "Robot inventory is full"));
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "Closest storage: Chest"));
    EXPECT_EQ(robot->targetStorage.Get(), &chest->transform());
    EXPECT_EQ(Amounts(*chest->inventory), (std::vector<int>{2, 0}));
    EXPECT_TRUE(controls->inventory->slots[0]->IsEmpty());
    EXPECT_EQ(robot->secondaryAction, AICharacters::RobotAction::gather) << "back to work";

    // Full of stone, with room for one stone in the chest: it unloads what fits and, still without
    // room for ore, stops.
    Item1* stone = MakeItem(world, "stone", 1, 3);
    controls->inventory->slots[0]->AddUnits(*stone, 3);
    // The chest is refilled so that just one stone fits: 2 of 3 stones in the first slot and an
    // ore blocking the second.
    for (const auto& slot : chest->inventory->slots) slot->Clear();
    chest->inventory->slots[0]->AddUnits(*stone, 2);
    chest->inventory->slots[1]->AddUnits(OrePrototype(), 1);
    Step();
    // One of the three stones completes the stack of 3. The two left still occupy the robot's
    // single slot, so no ore could enter it and going back to the rock would be pointless.
    EXPECT_EQ(Amounts(*chest->inventory), (std::vector<int>{3, 1}));
    EXPECT_EQ(controls->inventory->slots[0]->amount, 2);
    EXPECT_EQ(robot->robotAction, AICharacters::RobotAction::stop);
}

TEST_F(RobotTest, AFullRobotWithNoStorageStops) {
    HoldTool();
    MakeRock({2, 0, 0});
    // The load is full before gathering starts, so the search for storage comes in the first
    // frame. No building exists in this test.
    controls->inventory->slots[0]->AddUnits(OrePrototype(), 2);
    robot->FindResource(*rockKind);
    robot->SetActionGather();
    Step();
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "No storage found"));
    EXPECT_EQ(robot->robotAction, AICharacters::RobotAction::stop);
    // The secondary action is cleared too; a remaining gather would send the robot back to work
    // with no room.
    EXPECT_EQ(robot->secondaryAction, AICharacters::RobotAction::stop);
}

TEST_F(RobotTest, AssigningMakesTheRobotThePlayersAndFollowHim) {
    GameObject* player = MakeTarget({0, 0, 6});
    // The interaction component sits on a child, so the robot is handed this object and not the
    // player's root.
    GameObject* hands = world.CreateGameObject("Hands", &player->transform());
    auto* playerControls = hands->AddComponent<TestCharacterController>();
    playerControls->isAI = true;  // no screen or keys in this test
    playerControls->defaultPos = glm::vec3(0.0f);
    robot->Interact(*hands);
    EXPECT_FALSE(playerControls->canMove);
    // Assign takes no argument: it gives the robot to whoever opened the menu, so Interact must
    // come first.
    robot->Assign();
    EXPECT_EQ(playerControls->assignedRobot.Get(), robot);
    EXPECT_EQ(robot->robotAction, AICharacters::RobotAction::follow);
    // Escape closes the menu during the next frame, which gives the player back his movement and
    // lets the robot walk.
    world.GetService<Input>().PressKey(KeyCode::Escape);
    Step();
    EXPECT_FALSE(robot->isInteracting);
    EXPECT_TRUE(playerControls->canMove);
    // The player is 6 away at the same height, between the stop distance of 3 and the radius of
    // 10, so the full speed of 5 is horizontal.
    EXPECT_NEAR(HorizontalSpeed(), 5.0f, 1e-3f);
}

}  // namespace
