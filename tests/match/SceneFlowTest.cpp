// Moving between scenes: the loading overlay, its spinner, the connecting step before the lobby,
// the exit button and the two spawners.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "match/flow/ExitGame.h"
#include "match/flow/FunkyLoaderController.h"
#include "match/flow/LoadingMap.h"
#include "match/flow/RotateLoader.h"
#include "match/lobby/ConnectToServer.h"
#include "match/lobby/ConnectToServer2.h"
#include "match/lobby/SpawnPlayer.h"
#include "match/lobby/SpawnPlayers2.h"
#include "platform/math/Quaternion.h"
#include "player/PlayerTestKit.h"
#include "support/LogMatchers.h"
#include "support/RoomOfWorlds.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::RoomOfWorlds;

namespace {

// The scenes are registered empty, because only their names matter to the overlay's list.
class OverlayTest : public test_support::WorldFixture {
protected:
    void SetUp() override {
        for (const char* scene : {"Lobby", "MainSceneTest", "Other"})
            world.Scenes().Register(scene, [](World&) {});
    }
    // An overlay object as the first scene holds it: the controller, its figure and its spinner.
    FunkyLoaderController* MakeOverlay(const std::string& name, std::vector<std::string> scenes) {
        GameObject* go = world.CreateGameObject(name);
        go->SetActive(false);  // authored first, then woken, as a scene does
        GameObject* robot = world.CreateGameObject("Robot", &go->transform());
        auto* overlay = go->AddComponent<FunkyLoaderController>();
        overlay->loadingScenes = std::move(scenes);
        overlay->Robot = robot;
        // Waking counts as the first show and puts the figure at its place, so the scene list and
        // the figure have to be set before this line.
        go->SetActive(true);
        return overlay;
    }
    // The step after the request lets the load and the overlay's reaction to it finish before a
    // test looks.
    void Load(const std::string& scene) {
        world.LoadScene(scene);
        Step();
    }
};

TEST_F(OverlayTest, VisibleExactlyInTheListedScenesAndKeptAcrossLoads) {
    FunkyLoaderController* overlay = MakeOverlay("Overlay", {"Lobby"});
    EXPECT_EQ(FunkyLoaderController::Instance(), overlay);
    Load("Lobby");
    EXPECT_TRUE(overlay->gameObject().activeSelf());
    Load("MainSceneTest");
    EXPECT_FALSE(overlay->gameObject().activeSelf());
    // Hidden, it still hears scene changes.
    Load("Lobby");
    EXPECT_TRUE(overlay->gameObject().activeSelf());
    EXPECT_EQ(FunkyLoaderController::Instance(), overlay);
}

TEST_F(OverlayTest, EachShowPutsTheFigureBackAtItsPlace) {
    FunkyLoaderController* overlay = MakeOverlay("Overlay", {});
    Transform& robot = overlay->Robot.Get()->transform();
    // The place the overlay itself gives the figure. MakeOverlay never sets it, so finding the
    // figure there shows that waking the overlay did.
    const glm::vec3 home(0.0f, 1.6314747f, -7.5733604f);
    EXPECT_NEAR(glm::distance(robot.GetPosition(), home), 0.0f, 1e-5f);
    EXPECT_NEAR(robot.GetEulerAngles().y, 172.69f, 0.05f);

    // Moves the figure away to tell a real show from a repeated call: showing a visible overlay
    // leaves it at (5, 5, 5), while hiding and showing brings it home.
    robot.SetPosition(glm::vec3(5.0f));
    overlay->SetFunkyLoaderVisibility(true);  // already visible: not shown again
    EXPECT_EQ(robot.GetPosition(), glm::vec3(5.0f));
    overlay->SetFunkyLoaderVisibility(false);
    overlay->SetFunkyLoaderVisibility(true);
    EXPECT_NEAR(glm::distance(robot.GetPosition(), home), 0.0f, 1e-5f);
}

TEST_F(OverlayTest, ALaterOverlayTakesOverAndOnlyItsListDecides) {
    FunkyLoaderController* first = MakeOverlay("FirstOverlay", {"Lobby"});
    // Registered again in place of the empty scene from SetUp, so the second overlay wakes during
    // a load, while the first one is still kept.
    world.Scenes().Register("Other", [this](World&) { MakeOverlay("SecondOverlay", {"MainSceneTest"}); });
    Load("Other");
    // One more step, so that the replaced controller is gone by the time the controllers are
    // counted.
    Step();
    FunkyLoaderController* second = FunkyLoaderController::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(world.FindObjectsOfType<FunkyLoaderController>(true).size(), 1u);
    EXPECT_NE(world.Find("FirstOverlay"), nullptr);  // its object stays among the kept ones

    // "Lobby" stands only in the first overlay's list. The second staying hidden here shows that
    // the replaced list no longer has a say.
    Load("Lobby");
    EXPECT_FALSE(second->gameObject().activeSelf());
    Load("MainSceneTest");
    EXPECT_TRUE(second->gameObject().activeSelf());
}

TEST_F(OverlayTest, AnEntryNamingNoSceneLeavesTheVisibilityAsItWas) {
    FunkyLoaderController* overlay = MakeOverlay("Overlay", {"", "Other"});
    Load("Other");
    EXPECT_TRUE(overlay->gameObject().activeSelf());
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Error, "names no scene"));
}

TEST_F(OverlayTest, TheSpinnerTurnsAQuarterTurnPerSecondAboutItsForwardAxis) {
    auto* spinner = world.CreateGameObject("Spinner")->AddComponent<RotateLoader>();
    Step();  // its first frame starts it
    // Read after the starting frame, so that only the following second of turning is measured.
    const glm::quat before = spinner->transform().GetRotation();
    StepSeconds(1.0);
    // The inverse of the old rotation times the new one gives the turn in the spinner's own axes,
    // so the expected axis is z whatever the starting orientation. The sign of the axis is
    // dropped, which accepts either direction; the tolerance on the angle allows for whole frames.
    const glm::quat turned = glm::inverse(before) * spinner->transform().GetRotation();
    EXPECT_NEAR(glm::degrees(glm::angle(turned)), 90.0f, 0.5f);
    EXPECT_NEAR(std::abs(glm::axis(turned).z), 1.0f, 1e-4f);
}

// The connecting step before the lobby.
class ConnectingTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Scope scope(device());
        device().Scenes().Register("Lobby", [](World& w) { w.CreateGameObject("LobbyFloor"); });
        device().Scenes().Register("Connecting", [](World& w) {
            // The target scene is set right after the component is added, before its first frame
            // runs.
            w.CreateGameObject("Connection")->AddComponent<ConnectToServer2>()->sceneName = "Lobby";
        });
    }
    World& device() { return room.World(0); }
    net::NetworkClient& network() { return room.Client(0); }
    // Loads the scene and runs one step, so that the connecting component exists and its wait has
    // begun.
    void Enter() {
        World::Scope scope(device());
        device().LoadScene("Connecting");
        room.Step();
    }

    RoomOfWorlds room{1, RoomOfWorlds::Transport::InProcess};
};

TEST_F(ConnectingTest, AfterTheWaitItConnectsJoinsTheDefaultLobbyAndLoadsTheLobby) {
    Enter();
    // Turns 2.9 s into a whole number of frames, which ends just before the connecting starts. The
    // limit of 2.0 s on the next wait then leaves until roughly 4.9 s for connecting, joining the
    // lobby and loading the scene.
    room.Step(static_cast<int>(2.9 / room.dt));
    EXPECT_FALSE(network().IsConnecting() || network().IsConnected());
    ASSERT_TRUE(room.StepUntil([&] { return device().ActiveSceneName() == "Lobby"; }, 2.0));
    EXPECT_TRUE(network().InLobby());
    EXPECT_EQ(network().CurrentLobby(), "");
}

TEST_F(ConnectingTest, AlreadyConnectedItLoadsTheLobbyAtOnceAndJoinsNoLobby) {
    ASSERT_TRUE(room.ConnectAll());
    Enter();
    ASSERT_TRUE(room.StepUntil([&] { return device().ActiveSceneName() == "Lobby"; }, 3.5));
    // With the connection already made, the branch that joins a lobby is skipped, so the client
    // ends up in the new scene without one.
    EXPECT_FALSE(network().InLobby());
}

// Quick join: the first device finds no open room and makes one; the next one joins it.
TEST(QuickJoinTest, TheFirstMakesAnUnlimitedRoomAndTheNextJoinsIt) {
    RoomOfWorlds room(2, RoomOfWorlds::Transport::InProcess);
    for (int i = 0; i < 2; ++i) {
        World& w = room.World(i);
        World::Scope scope(w);
        w.Scenes().Register("MainSceneTest", [](World& g) { g.CreateGameObject("GameFloor"); });
        w.Scenes().Register("QuickJoin", [](World& q) {
            GameObject* go = q.CreateGameObject("QuickJoin");
            // Nothing is set on either component, so reaching "MainSceneTest" rests on their own
            // defaults.
            go->AddComponent<ConnectToServer>();
            go->AddComponent<LoadingMap>();
        });
    }
    const auto inGame = [&](int i) {
        return room.Client(i).InRoom() && room.World(i).ActiveSceneName() == "MainSceneTest";
    };
    {
        // Device 0 has to be in its room before device 1 starts. Entering together, both could
        // find no open room and each make one.
        World::Scope scope(room.World(0));
        room.World(0).LoadScene("QuickJoin");
    }
    ASSERT_TRUE(room.StepUntil([&] { return inGame(0); }));
    // A maximum of 0 means that the room has no player limit.
    EXPECT_EQ(room.Client(0).CurrentRoom()->MaxPlayers(), 0);
    // The test gives no name, so the room must have received one on creation; the comparison
    // further down relies on it to tell that both devices share a room.
    EXPECT_FALSE(room.Client(0).CurrentRoom()->Name().empty());
    {
        World::Scope scope(room.World(1));
        room.World(1).LoadScene("QuickJoin");
    }
    ASSERT_TRUE(room.StepUntil([&] { return inGame(1); }));
    EXPECT_EQ(room.Client(1).CurrentRoom()->Name(), room.Client(0).CurrentRoom()->Name());
    EXPECT_EQ(room.Client(1).CurrentRoom()->PlayerCount(), 2);
}

// The exit button only disconnects; the disconnect handler of the game scene does the rest.
TEST(ExitGameTest, ThePanelOpensClosesAndExitDisconnects) {
    RoomOfWorlds room(1, RoomOfWorlds::Transport::InProcess);
    World::Scope scope(room.World(0));
    ASSERT_TRUE(room.ConnectAll());
    auto* exit = room.World(0).CreateGameObject("Exit")->AddComponent<ExitGame>();
    GameObject* panel = room.World(0).CreateGameObject("ExitPanel");
    panel->SetActive(false);
    exit->exitGameMenu = panel;
    exit->CallMethod("OpenMenu");
    EXPECT_TRUE(panel->activeSelf());
    exit->CallMethod("CloseMenu");
    EXPECT_FALSE(panel->activeSelf());
    exit->CallMethod("Exit");
    // Read directly after the call with no step between, so the client must count as disconnected
    // at once.
    EXPECT_FALSE(room.Client(0).IsConnected());
}

// Spawning the local character in the game scene.
class SpawnTest : public player_test::PlayerRoom {};

TEST_F(SpawnTest, TheSpawnerMakesTheCharacterAtItsPlaceForEveryoneAndItRespawnsThere) {
    Make(2);
    {
        World::Scope scope(W(0));
        GameObject* spawner = W(0).CreateGameObject("Spawner");
        spawner->transform().SetPosition(glm::vec3(10.0f, 1.0f, 5.0f));
        spawner->AddComponent<SpawnPlayers2>()->playerPrefab = player_test::kCharacter;
    }
    // The spawner acts on its first frame, so the device's own copy exists after one step. The
    // copy on the other device comes by way of the server, which is why it is waited for.
    Step();
    ThirdPersonControllerV2* mine = CopyOf(0, C(0).LocalActorNumber());
    ASSERT_NE(mine, nullptr);
    // defaultPos is where the character returns on a respawn, so it has to match the spawner's
    // position.
    EXPECT_EQ(mine->defaultPos, glm::vec3(10.0f, 1.0f, 5.0f));
    EXPECT_TRUE(mine->view->IsMine());
    ASSERT_TRUE(Until([&] { return CopyOf(1, C(0).LocalActorNumber()) != nullptr; }));
}

TEST_F(SpawnTest, TheOlderSpawnerKeepsXAndYOfAPointAndPutsTheCharacterAtZ3) {
    Make(1);
    World::Scope scope(W(0));
    GameObject* point = W(0).CreateGameObject("SpawnPoint");
    point->transform().SetPosition(glm::vec3(4.0f, 0.5f, -20.0f));
    auto* spawner = W(0).CreateGameObject("Spawner")->AddComponent<SpawnPlayer>();
    spawner->playerPrefabs = player_test::kCharacter;
    spawner->Spawn = {&point->transform()};
    spawner->nbrSpawner = 1;
    Step();
    ThirdPersonControllerV2* mine = CopyOf(0, C(0).LocalActorNumber());
    ASSERT_NE(mine, nullptr);
    // The point lies at (4, 0.5, -20): x and y are taken over, and z is replaced by 3.
    EXPECT_NEAR(glm::distance(mine->transform().GetPosition(), glm::vec3(4.0f, 0.5f, 3.0f)), 0.0f, 1e-4f);
    // With a single point the field ends as 0, the index of that point.
    EXPECT_EQ(spawner->nbrSpawner, 0);
}

TEST_F(SpawnTest, TheOlderSpawnerChoosesOnlyAmongPointsThatExist) {
    Make(1);
    World::Scope scope(W(0));
    GameObject* point = W(0).CreateGameObject("SpawnPoint");
    auto* spawner = W(0).CreateGameObject("Spawner")->AddComponent<SpawnPlayer>();
    spawner->playerPrefabs = player_test::kCharacter;
    spawner->Spawn = {&point->transform()};
    // Claims three points although the list holds one. An index of 1 or 2 would reach past the end
    // of the list, so 0 is the one valid choice.
    spawner->nbrSpawner = 3;
    Step();
    EXPECT_EQ(spawner->nbrSpawner, 0);
    EXPECT_NE(CopyOf(0, C(0).LocalActorNumber()), nullptr);
}

}  // namespace
