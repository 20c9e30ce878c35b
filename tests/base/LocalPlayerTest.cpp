// In a room of two devices the base pieces work for this device's own character: never for the remote
// copy of the other player's character, which this device may have made first, and also when they
// were placed before this device's character spawned.
#include "BuildingsTestKit.h"
#include "base/farm/FarmingBuilding.h"
#include "base/research/ResearchBuilding.h"
#include "base/research/TechTree.h"
#include "base/research/TechTreeButton.h"
#include "base/robot/AICharacters.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/Rigidbody.h"
#include "support/RoomOfWorlds.h"

using namespace platform;
using namespace buildings_test;
using test_support::RoomOfWorlds;

namespace {

// Device 1's character spawns first; device 0 builds its base, and only then its own character
// spawns. Calls into device 0 run inside its scope.
class LocalPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        net::ServerRegistry registry;
        registry.templates = {"Character"};
        room = std::make_unique<RoomOfWorlds>(2, RoomOfWorlds::Transport::InProcess,
                                              RoomOfWorlds::DefaultConfig(registry));
        ASSERT_TRUE(room->Ready());
        for (int i = 0; i < 2; ++i) {
            World& w = room->World(i);
            w.GetLog().SetOutputEnabled(false);
            items_test::RegisterSlotTemplates(w);
            // A character as the base sees it: tagged and networked, its interaction component below.
            w.Templates().Register("Character", [](GameObject& root) {
                root.SetTag("Player");
                root.AddComponent<net::NetworkView>();
                auto* hands = root.world()
                                  .CreateGameObject("Interaction", &root.transform())
                                  ->AddComponent<TestCharacterController>();
                hands->isAI = true;  // no screen or keys in these tests
                hands->defaultPos = glm::vec3(0.0f);
            });
        }
        ASSERT_TRUE(room->ConnectAll());
        ASSERT_TRUE(room->Client(0).CreateRoom("base", net::RoomOptions{4, true, true}));
        ASSERT_TRUE(room->StepUntil([&] { return room->Client(0).InRoom(); }));
        ASSERT_TRUE(room->Client(1).JoinRoom("base"));
        ASSERT_TRUE(room->StepUntil([&] { return room->Client(1).InRoom(); }));
        Spawn(1);
        scope = std::make_unique<World::Scope>(W());
        W().CreateGameObject("Base");
    }
    void TearDown() override { scope.reset(); }

    World& W() { return room->World(0); }
    // Spawns device `device`'s character and waits until both devices have its copy; its interaction
    // component on that device.
    TestCharacterController* Spawn(int device) {
        const size_t before = W().FindGameObjectsWithTag("Player").size();
        GameObject* own = nullptr;
        {
            World::Scope in(room->World(device));
            own = room->Client(device).Instantiate("Character", glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        }
        EXPECT_TRUE(room->StepUntil([&] {
            return W().FindGameObjectsWithTag("Player").size() == before + 1 &&
                   room->World(1).FindGameObjectsWithTag("Player").size() == before + 1;
        }));
        return own ? own->GetComponentInChildren<TestCharacterController>() : nullptr;
    }
    // A robot following `player`, as the robot's own assign button leaves it.
    AICharacters* AssignRobot(TestCharacterController& player) {
        GameObject* go = W().CreateGameObject("Robot");
        go->AddComponent<Rigidbody>()->SetUseGravity(false);
        auto* robot = go->AddComponent<AICharacters>();
        robot->robotAction = AICharacters::RobotAction::follow;
        player.assignedRobot = robot;
        return robot;
    }
    Transform& Base() { return W().Find("Base")->transform(); }

    std::unique_ptr<RoomOfWorlds> room;
    std::unique_ptr<World::Scope> scope;
};

TEST_F(LocalPlayerTest, TheResearchBuildingAndItsSeatsServeThisDevicesCharacter) {
    GameObject* treeObject = W().CreateGameObject("TechTree");
    treeObject->AddComponent<Canvas>();
    auto* tree = treeObject->AddComponent<TechTree>();
    tree->assignedTexts[0] = W().CreateGameObject("Seat0", &treeObject->transform())->AddComponent<Text>();
    GameObject* node = W().CreateGameObject("SwordNode", &treeObject->transform());
    node->SetActive(false);
    node->AddComponent<Image>();
    W().CreateGameObject("Cover", &node->transform());
    auto* sword = node->AddComponent<TechTreeButton>();
    sword->myItem = items_test::MakeItem(W(), "sword");
    node->SetActive(true);
    tree->techTreeBranches.emplace_back(sword);
    // The lab stands in the base, under a parent, built before this device's character spawned.
    GameObject* labObject = W().CreateGameObject("Lab", &Base());
    labObject->SetActive(false);
    BuildForge(*labObject, "lab", false);
    auto* lab = labObject->AddComponent<ResearchBuilding>();
    lab->upgradeMenu = labObject->GetComponent<Building>()->upgradeMenu;
    labObject->transform().SetPosition(glm::vec3(10.0f, 0.0f, 4.0f));
    labObject->SetActive(true);
    room->Step(2);

    TestCharacterController* own = Spawn(0);
    ASSERT_NE(own, nullptr);
    PointerEvent click;
    sword->OnPointerClick(click);
    labObject->GetComponent<Building>()->Interact(own->gameObject());
    room->Step(2);
    EXPECT_EQ(lab->player.Get(), &own->transform().Root()->gameObject());
    EXPECT_TRUE(tree->canvas->enabled()) << "the tree opens for this device's character";
    EXPECT_GT(sword->timer, 0.0f);

    // The seat sends the robot to the lab itself, with no aim highlight on anything.
    own->currentOutlineInteraction.Reset();
    AICharacters* robot = AssignRobot(*own);
    tree->Assign(0);
    EXPECT_TRUE(tree->isAssigned[0]);
    EXPECT_FALSE(own->assignedRobot);
    EXPECT_EQ(robot->target.Get(), &labObject->transform());
    EXPECT_EQ(robot->transform().GetPosition(), glm::vec3(8.5f, 0.0f, 5.5f));
    EXPECT_EQ(tree->assignedTexts[0]->text, "Lab");
}

TEST_F(LocalPlayerTest, AFarmPlotPlacedBeforeTheCharacterSpawnedSeatsItsRobotBesideItself) {
    GameObject* plot = W().CreateGameObject("FarmPlot", &Base());
    plot->SetActive(false);
    GameObject* canvas = W().CreateGameObject("Canvas", &plot->transform());
    canvas->SetActive(false);
    plot->AddComponent<Building>()->inventoryCanvas = canvas;
    auto* farm = plot->AddComponent<FarmingBuilding>();
    farm->assignedTexts[2] = W().CreateGameObject("SeatLabel")->AddComponent<Text>();
    plot->transform().SetPosition(glm::vec3(4.0f, 0.0f, 4.0f));
    plot->SetActive(true);
    room->Step(2);

    TestCharacterController* own = Spawn(0);
    ASSERT_NE(own, nullptr);
    AICharacters* robot = AssignRobot(*own);
    farm->Assign(2);
    EXPECT_EQ(farm->player.Get(), own);
    EXPECT_TRUE(farm->isAssigned[2]);
    EXPECT_FALSE(own->assignedRobot);
    EXPECT_EQ(robot->target.Get(), &plot->transform());
    EXPECT_EQ(robot->transform().GetPosition(), glm::vec3(2.5f, 0.0f, 5.5f));
    EXPECT_FALSE(robot->gameObject().activeSelf());
    EXPECT_EQ(farm->assignedTexts[2]->text, "FarmPlot");
}

}  // namespace
