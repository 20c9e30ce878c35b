// Both roads into a match, quick join and the custom room, play with the upgrades the player bought,
// also a level bought in the character menu after the lobby applied the upgrades.
#include <gtest/gtest.h>

#include "match/flow/LoadingMap.h"
#include "match/lobby/ConnectToServer.h"
#include "match/lobby/CreateAndJoinRooms2.h"
#include "match/upgrades/UpgradesManager.h"
#include "persistence/CloudSave.h"
#include "platform/online/OnlineServices.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "player/stats/PlayerStatsAsset.h"
#include "support/LogMatchers.h"
#include "support/OnlineTestBackend.h"
#include "support/RoomOfWorlds.h"
#include "support/WorldFixture.h"

using namespace platform;
using CustomEnums::PlayerStats;
using test_support::RoomOfWorlds;

namespace {

class MatchUpgradesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(room.SignIn(0, backend));
        GameObject* kept = device.CreateGameObject("CloudSave");
        device.DontDestroyOnLoad(kept);
        kept->AddComponent<CloudSave>();
        // The game scenes note the speed the character would read when it spawns.
        for (const char* scene : {LoadingMap::kGameScene, "Game"}) {
            device.Scenes().Register(scene, [this](World&) { speedAtSpawn = Speed().GetStat(); });
        }
    }
    void Store(int points, int level) {
        std::map<std::string, CloudValue> entries{{"UpgradePoints", CloudValue(std::to_string(points))},
                                                  {"UpgradeLevel", CloudValue(std::to_string(level))}};
        auto save = device.GetService<OnlineServices>().ForceSaveAsync(std::move(entries));
        ASSERT_TRUE(room.StepUntil([&] { return save.IsCompleted(); }));
    }
    UpgradesManager& Manager() {
        UpgradesManager* manager = UpgradesManager::Instance();
        room.Step(2);
        const Task<void> loads = manager->WhenIdle();
        EXPECT_TRUE(room.StepUntil([&] { return loads.IsCompleted(); }));
        return *manager;
    }
    Stat<float>& Speed() { return *SO_PlayerStats::Instance().PlayerStats()[PlayerStats::Speed]; }
    bool InGame(const std::string& scene) { return room.Client(0).InRoom() && device.ActiveSceneName() == scene; }

    RoomOfWorlds room{1, RoomOfWorlds::Transport::InProcess};
    World& device = room.World(0);
    World::Scope scope{device};
    std::shared_ptr<test_support::OnlineTestBackend> backend = std::make_shared<test_support::OnlineTestBackend>();
    float speedAtSpawn = 0.0f;
};

// The shipped table: level 2 adds 1 to the speed.
TEST_F(MatchUpgradesTest, QuickJoinPlaysWithTheBoughtLevelEvenWhenTheStoreIsSlow) {
    Store(0, 2);
    Manager();
    backend->SetDelayFrames(60);  // the quick-join scene's own reload answers long after the room
    device.Scenes().Register("QuickJoin", [](World& w) {
        GameObject* go = w.CreateGameObject("QuickJoin");
        go->AddComponent<ConnectToServer>();
        go->AddComponent<LoadingMap>();
    });
    device.LoadScene("QuickJoin");
    ASSERT_TRUE(room.StepUntil([&] { return InGame(LoadingMap::kGameScene); }));
    EXPECT_FLOAT_EQ(speedAtSpawn, Speed().GetBaseStat() + 1.0f);

    // That reload ends in the match, after the character took a shield: the shield stays.
    const Task<void> lateApply = UpgradesManager::Instance()->WhenIdle();
    ASSERT_FALSE(lateApply.IsCompleted());
    Stat<float>& health = *SO_PlayerStats::Instance().PlayerStats()[PlayerStats::Health];
    Component* character = device.CreateGameObject("Player")->AddComponent<test_support::StepRecorder>(nullptr);
    health.AddStatModifier(1.0f, character, eStatOperation::Percentage);
    ASSERT_TRUE(room.StepUntil([&] { return lateApply.IsCompleted(); }));
    EXPECT_FLOAT_EQ(health.GetStat(), 2 * health.GetBaseStat() + 20.0f);
    EXPECT_FLOAT_EQ(Speed().GetStat(), Speed().GetBaseStat() + 1.0f);
}

TEST_F(MatchUpgradesTest, ACustomRoomPlaysWithALevelBoughtAfterTheLobbyAppliedTheUpgrades) {
    Store(20000, 1);
    UpgradesManager& manager = Manager();
    manager.ApplyAllUpgrades();  // as the custom-match screen does when it opens
    manager.TryUpgradeLevel();   // then the character menu buys level 2 for 15000
    const Task<void> bought = manager.WhenIdle();
    ASSERT_TRUE(room.StepUntil([&] { return bought.IsCompleted(); }));
    ASSERT_EQ(manager.currentUpgradeLevel, 2);
    EXPECT_FLOAT_EQ(Speed().GetStat(), Speed().GetBaseStat()) << "level 1 adds no speed";

    ASSERT_TRUE(room.ConnectAll());
    GameObject* screen = device.CreateGameObject("Screen");
    auto* rooms = screen->AddComponent<CreateAndJoinRooms2>();
    rooms->createInput = device.CreateGameObject("CreateField", &screen->transform())->AddComponent<InputField>();
    rooms->btn = device.CreateGameObject("CreateButton", &screen->transform())->AddComponent<Button>();
    rooms->sceneName = "Game";
    rooms->createInput.Get()->SetText("Keep");
    rooms->CallMethod("RoomCreate");
    ASSERT_TRUE(room.StepUntil([&] { return InGame("Game"); }));
    EXPECT_FLOAT_EQ(speedAtSpawn, Speed().GetBaseStat() + 1.0f);
    EXPECT_THAT(device.GetLog(), test_support::HasNoEntriesOf(LogLevel::Exception));
}

}  // namespace
