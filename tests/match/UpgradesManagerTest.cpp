/*
 * Drives UpgradesManager against an in-memory cloud store and checks how upgrade points and levels
 * are loaded, earned, bought and applied, also when a request fails or its answer is lost. A test
 * usually writes a starting state with Store, lets the manager start through MakeManager, triggers
 * operations, steps frames until the queued work is done and reads the result back with Stored.
 * The backend wrapper injects the failures, while the store beneath it can serve a second World,
 * which lets Restart play another run on the same data. Points that could not be saved must stay
 * pending and be added once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "match/upgrades/UpgradesManager.h"
#include "persistence/CloudSave.h"
#include "persistence/PersistenceTestUtil.h"
#include "platform/data/Preferences.h"
#include "platform/data/Resources.h"
#include "support/LogMatchers.h"

using namespace platform;
using CustomEnums::PlayerStats;
using persistence_test::StepUntilDone;
using ::testing::ElementsAre;

namespace {

// A resources folder with the stats asset and a three-step table of known costs.
std::filesystem::path MakeResources() {
    static int counter = 0;
    // The process id keeps test processes running side by side apart, and the counter does the
    // same for tests within one process.
    auto root = std::filesystem::temp_directory_path() /
                ("upgrades-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(root / "Stats");
    std::filesystem::create_directories(root / "Upgrades");
    // The stats are the game's real asset, while the upgrade table is written below, so the costs
    // the tests count on do not move with the game's data.
    std::filesystem::copy_file(DefaultResourcesRoot() / "Stats/PlayerStats.json", root / "Stats/PlayerStats.json");
    // The current level is the index of the next step to buy: level 0 pays 100, level 1 pays 200,
    // level 2 pays 500, and level 3 is the top. The temporary stream closes at the end of the
    // statement, so the file is complete before a World reads it.
    std::ofstream(root / "Upgrades/PlayerUpgradesData.json") << R"({
      "type": "SO_PlayerUpgradeTable",
      "PlayerUpgrades": [
        {"Cost": 100, "ModifiersToAdd": [{"StatToModify": "Health", "OperationToApply": "Sum", "ValueToApply": 20}]},
        {"Cost": 200, "ModifiersToAdd": [{"StatToModify": "Speed", "OperationToApply": "Percentage", "ValueToApply": 1},
                                         {"StatToModify": "Health", "OperationToApply": "Sum", "ValueToApply": 5}]},
        {"Cost": 500, "ModifiersToAdd": [{"StatToModify": "Health", "OperationToApply": "Sum", "ValueToApply": 1000}]}
      ]})";
    return root;
}

WorldConfig ConfigWithResources(const std::filesystem::path& root) {
    WorldConfig config = test_support::QuietConfig();
    config.resourcesRoot = root;
    return config;
}

// Made before the World that reads it, removed after it.
struct TestResources {
    TestResources() : resources(MakeResources()) {}
    ~TestResources() { std::filesystem::remove_all(resources); }
    std::filesystem::path resources;
};

// Bases are constructed in the order listed and destroyed in reverse. TestResources must therefore
// stay first: the WorldFixture constructor already uses its path.
class UpgradesManagerTest : public TestResources, public test_support::WorldFixture {
protected:
    UpgradesManagerTest() : WorldFixture(ConfigWithResources(resources)) {}

    // The order is fixed: the test backend is put in before the services start, and the sign-in
    // follows because saves belong to a player. Each task is stepped to its end before the next
    // begins.
    void SetUp() override {
        services().UseBackend(backend);
        auto init = services().InitializeAsync();
        StepUntilDone(world, init);
        auto signIn = services().SignInAnonymouslyAsync();
        StepUntilDone(world, signIn);
        cloud = world.CreateGameObject("CloudSave")->AddComponent<CloudSave>();
    }
    OnlineServices& services() { return world.GetService<OnlineServices>(); }
    // Writes both values through the service and past the manager, as if they had been changed
    // elsewhere. The manager learns of them only at its next load.
    void Store(int points, int level) {
        std::map<std::string, CloudValue> entries{{"UpgradePoints", CloudValue(std::to_string(points))},
                                                  {"UpgradeLevel", CloudValue(std::to_string(level))}};
        auto save = services().ForceSaveAsync(std::move(entries));
        StepUntilDone(world, save);
    }
    // Reads the store itself and not the values cached in CloudSave, so a test sees what was
    // really saved.
    std::map<std::string, std::string> Stored() {
        std::set<std::string> keys{"UpgradePoints", "UpgradeLevel"};
        auto load = services().LoadAsync(std::move(keys));
        StepUntilDone(world, load);
        return load.Result();
    }
    UpgradesManager* MakeManager(std::vector<std::string>* heard = nullptr) {
        // The first call makes the manager and later ones return the same object, so within one
        // World only the first MakeManager sees a start-up.
        UpgradesManager* manager = UpgradesManager::Instance();
        if (heard) {
            // Added before the first step, so the start-up events are heard too. The listeners
            // keep the pointer, so the vector has to live as long as the manager may raise events.
            manager->onUpgradePointsUpdated.Add([heard](int p) { heard->push_back("points " + std::to_string(p)); });
            manager->onUpgradeLevelUpdated.Add([heard](int l) { heard->push_back("level " + std::to_string(l)); });
        }
        Step(10);  // the start-up loads
        return manager;
    }

    // The game started again on this device: a new World on the same data folder and cloud store,
    // whose upgrade manager starts up; gives the points that are still pending after that.
    int Restart() {
        WorldConfig config = ConfigWithResources(resources);
        // The shared data folder is what carries the record of pending points, and the identity of
        // the player, over to the new run.
        config.persistentDataPath = world.PersistentDataPath();
        World again(config);
        // The fixture's World is still alive, so the new one must be made current for Instance()
        // to give the new run's manager.
        World::Scope in(again);
        OnlineServices& online = again.GetService<OnlineServices>();
        // A fresh wrapper on the old store: the data carries over, but failures set on the first
        // backend do not.
        online.UseBackend(std::make_shared<test_support::OnlineTestBackend>(store));
        auto init = online.InitializeAsync();
        StepUntilDone(again, init);
        auto signIn = online.SignInAnonymouslyAsync();
        StepUntilDone(again, signIn);
        EXPECT_EQ(online.PlayerId(), services().PlayerId()) << "the same device finds the same player";
        again.CreateGameObject("CloudSave")->AddComponent<CloudSave>();
        UpgradesManager* manager = UpgradesManager::Instance();
        again.StepFrames(10, dt);
        return manager->PendingPoints();
    }

    // Must be declared before the backend, whose initializer uses it.
    std::shared_ptr<OnlineBackend> store = SqliteBackend::OpenInMemory();
    std::shared_ptr<test_support::OnlineTestBackend> backend =
        std::make_shared<test_support::OnlineTestBackend>(store);
    CloudSave* cloud = nullptr;
};

TEST_F(UpgradesManagerTest, BuysTheNextLevelOnlyWithMorePointsThanItCosts) {
    Store(500, 2);
    std::vector<std::string> heard;
    UpgradesManager* manager = MakeManager(&heard);
    EXPECT_THAT(heard, ElementsAre("level 2", "points 500")) << "start-up loads the level first";
    EXPECT_EQ(world.Find("PlayerUpgrades"), &manager->gameObject());

    heard.clear();
    // A purchase first reloads points and level, which raises the two events below. The price has
    // to be exceeded, so 500 points against a cost of 500 change nothing.
    manager->TryUpgradeLevel();
    Step(10);
    EXPECT_THAT(heard, ElementsAre("points 500", "level 2")) << "equal points buy nothing";

    // One point more is enough: 501 - 500 leaves 1, and the level goes from 2 to 3.
    Store(501, 2);
    heard.clear();
    manager->TryUpgradeLevel();
    manager->TryUpgradeLevel();  // a second press while the first waits pays nothing more
    Step(10);
    EXPECT_THAT(heard, ElementsAre("points 501", "level 2", "points 1", "level 3"));
    EXPECT_EQ(Stored(), (std::map<std::string, std::string>{{"UpgradeLevel", "3"}, {"UpgradePoints", "1"}}));

    // These points would pay for any step, so only the missing fourth step can stop the purchase.
    Store(100000, 3);
    heard.clear();
    manager->TryUpgradeLevel();
    Step(10);
    EXPECT_THAT(heard, ElementsAre("points 100000", "level 3")) << "the top of a three-step table";
}

TEST_F(UpgradesManagerTest, PointsFromWavesAreAddedToTheStoredTotal) {
    Store(250, 0);
    UpgradesManager* manager = MakeManager();
    cloud->iUpgradePoints = 99999;  // a stale cache never counts: the store's total is the base
    // A wave is worth 1000 points: 7 waves make 7000, and with the stored 250 the total is 7250.
    manager->ModifyUpgradePointsFromWaves(7);
    Step(10);
    EXPECT_EQ(Stored()["UpgradePoints"], "7250");
    manager->ModifyUpgradePointsFromWaves(0);
    Step(10);
    EXPECT_EQ(Stored()["UpgradePoints"], "7250");
}

TEST_F(UpgradesManagerTest, PointsThatCouldNotBeAddedWaitForTheNextLoad) {
    Store(250, 0);
    UpgradesManager* manager = MakeManager();
    // Without arguments the failure hits the very next request, which here is the load and not the
    // save.
    backend->FailNext();  // the reload before adding fails
    manager->ModifyUpgradePointsFromWaves(3);
    Step(10);
    EXPECT_EQ(Stored()["UpgradePoints"], "250");
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Error, "3000 points wait for the next load"));
    auto reload = manager->GetUpgradePoints();
    StepUntilDone(world, reload);
    // The load adds the waiting points to the total and the save follows after it, so a few more
    // frames are needed before the store shows them.
    Step(5);
    EXPECT_EQ(Stored()["UpgradePoints"], "3250");
}

TEST_F(UpgradesManagerTest, PointsWhoseSaveFailsGoWithTheNextSave) {
    Store(250, 0);
    UpgradesManager* manager = MakeManager();
    // Limited to saves, so the reload passes and the failure comes after the points were added to
    // the total.
    backend->FailNext(OnlineError::Unavailable, "The service could not be reached.", BackendRequest::Kind::Save);
    manager->ModifyUpgradePointsFromWaves(3);
    Step(10);
    EXPECT_EQ(Stored()["UpgradePoints"], "250");
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Error, "3000 points wait for the next save"));
    EXPECT_EQ(manager->PendingPoints(), 3000);

    // A reload takes the store's total, and the points still pending go on top and with its save.
    auto reload = manager->GetUpgradePoints();
    StepUntilDone(world, reload);
    EXPECT_EQ(cloud->iUpgradePoints, 3250);
    Step(5);
    EXPECT_EQ(Stored()["UpgradePoints"], "3250");
    EXPECT_EQ(manager->PendingPoints(), 0);

    // Points still pending when a purchase reloads the total are counted in it and saved.
    backend->FailNext(OnlineError::Unavailable, "The service could not be reached.", BackendRequest::Kind::Save);
    // The 1000 points of this wave stay pending. The purchase then reloads 3250, counts them in to
    // reach 4250, pays 100 for the first step and saves 4150 with level 1.
    manager->ModifyUpgradePointsFromWaves(1);
    Step(10);
    manager->TryUpgradeLevel();  // 4250 - 100
    Step(10);
    EXPECT_EQ(Stored(), (std::map<std::string, std::string>{{"UpgradeLevel", "1"}, {"UpgradePoints", "4150"}}));
    EXPECT_EQ(manager->PendingPoints(), 0);
}

TEST_F(UpgradesManagerTest, PointsWhoseSaveFailedOutliveARestartAndAreAddedOnce) {
    Store(250, 0);
    UpgradesManager* manager = MakeManager();
    backend->FailNext(OnlineError::Unavailable, "The service could not be reached.",
                      BackendRequest::Kind::Save);
    manager->ModifyUpgradePointsFromWaves(3);
    Step(10);
    ASSERT_EQ(Stored()["UpgradePoints"], "250");

    // The game stops here, before any save succeeded.
    EXPECT_EQ(Restart(), 0) << "the next start carries them";
    EXPECT_EQ(Stored()["UpgradePoints"], "3250");
    // A second restart shows that the record was cleared along with the save. Had it survived, the
    // total would now be 6250.
    EXPECT_EQ(Restart(), 0);
    EXPECT_EQ(Stored()["UpgradePoints"], "3250") << "once";
}

TEST_F(UpgradesManagerTest, ASaveThatWentThroughWithoutAnAnswerIsNotCountedAgain) {
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "after a restart" : "in the same run");
        Store(250, 0);
        UpgradesManager* manager = MakeManager();
        // The save reaches the store, but the caller hears of a failure. The 3000 points are then
        // both stored and pending, and adding them again would give 6250.
        backend->LoseNextAnswer(BackendRequest::Kind::Save);
        manager->ModifyUpgradePointsFromWaves(3);
        Step(10);
        ASSERT_EQ(Stored()["UpgradePoints"], "3250");
        ASSERT_EQ(manager->PendingPoints(), 3000) << "the save was heard of as failed";

        if (restart) {
            EXPECT_EQ(Restart(), 0);
        } else {
            auto reload = manager->GetUpgradePoints();
            StepUntilDone(world, reload);
            EXPECT_EQ(manager->PendingPoints(), 0);
            EXPECT_EQ(cloud->iUpgradePoints, 3250);
        }
        EXPECT_EQ(Stored()["UpgradePoints"], "3250");
        manager->ModifyUpgradePointsFromWaves(1);  // later points still count
        // In the restart round another World settled the pending points, not this manager. The
        // total must still become 3250 + 1000 and not 7250.
        Step(10);
        EXPECT_EQ(Stored()["UpgradePoints"], "4250");
    }
}

TEST_F(UpgradesManagerTest, ADamagedRecordOfWaitingPointsIsKeptAsideAndTheRestStillGoes) {
    Store(250, 0);
    // Only the first of the three entries is usable, so 250 + 700 gives 950. The record is written
    // before the manager exists, so that its start-up finds it.
    world.Prefs().SetString(PendingUpgradePoints::kPrefsKey,
                            R"([{"id": "a", "player": "", "points": 700}, {"id": 5}, "points"])");
    UpgradesManager* manager = MakeManager();
    EXPECT_EQ(Stored()["UpgradePoints"], "950");
    EXPECT_EQ(manager->PendingPoints(), 0);
    EXPECT_THAT(log(), test_support::HasLogContaining(LogLevel::Error, "waiting for a save is damaged"));
    // The damaged text is kept under the same key with ".damaged" appended, so what could not be
    // read is not lost.
    EXPECT_THAT(world.Prefs().GetString(std::string(PendingUpgradePoints::kPrefsKey) + ".damaged"),
                ::testing::HasSubstr(R"({"id": 5})"));
}

TEST_F(UpgradesManagerTest, WaitingPointsGoOnlyToThePlayerWhoEarnedThem) {
    Store(250, 0);
    // The 700 points may be neither added nor erased. The text is compared whole at the end, so
    // even a change of spacing would count as a change.
    const std::string record = R"([{"id":"a","player":"another-player","points":700}])";
    world.Prefs().SetString(PendingUpgradePoints::kPrefsKey, record);
    UpgradesManager* manager = MakeManager();
    manager->ModifyUpgradePointsFromWaves(1);
    Step(10);
    EXPECT_EQ(Stored()["UpgradePoints"], "1250");
    EXPECT_EQ(world.Prefs().GetString(PendingUpgradePoints::kPrefsKey), record) << "kept for its own player";
}

TEST_F(UpgradesManagerTest, EveryFailedOperationOfTheQueueIsLogged) {
    Store(1000, 0);
    UpgradesManager* manager = MakeManager();
    // Unlike FailNext, this stays in force for every request that touches the key, so all three
    // queued operations fail.
    backend->FailKey("UpgradeLevel");
    manager->ApplyAllUpgrades();  // queued one behind the other while the first still waits
    manager->ApplyAllUpgrades();
    manager->TryUpgradeLevel();
    Step(10);
    // One exception for each operation: a failure neither stops the ones behind it nor goes
    // unreported.
    EXPECT_EQ(log().Count(LogLevel::Exception), 3u);
}

TEST_F(UpgradesManagerTest, APurchaseSavesPointsAndLevelTogether) {
    Store(501, 2);
    UpgradesManager* manager = MakeManager();
    // The two reloads go through; the save of the purchase fails as a whole.
    backend->FailNext(OnlineError::Unavailable, "The service could not be reached.", BackendRequest::Kind::Save);
    // 501 points cover the cost of 500, so the purchase goes through in the cache. Points and
    // level travel in a single save, and its failure therefore leaves both stored values as they
    // were.
    manager->TryUpgradeLevel();
    Step(10);
    EXPECT_EQ(Stored(), (std::map<std::string, std::string>{{"UpgradeLevel", "2"}, {"UpgradePoints", "501"}}))
        << "neither the points are taken nor the level given";
    EXPECT_EQ(cloud->iUpgradeLevel, 3) << "the purchase ran; only its save failed";
}

TEST_F(UpgradesManagerTest, ALevelOutsideTheTableIsTheTopLevel) {
    // One level lies below the table and one above its three steps. The points would pay for
    // anything, so only the range check can refuse, and the stored level is left as it is, not
    // moved into range.
    for (int level : {-2, 7}) {
        Store(100000, level);
        UpgradesManager* manager = MakeManager();
        manager->TryUpgradeLevel();
        Step(10);
        EXPECT_EQ(Stored()["UpgradeLevel"], std::to_string(level));
        EXPECT_EQ(Stored()["UpgradePoints"], "100000");
    }
}

TEST_F(UpgradesManagerTest, ApplyReplacesOnlyTheUpgradesOwnModifiers) {
    Store(0, 2);
    UpgradesManager* manager = MakeManager();
    auto& stats = SO_PlayerStats::Instance().PlayerStats();
    Stat<float>& health = *stats[PlayerStats::Health];
    Stat<float>& speed = *stats[PlayerStats::Speed];
    // Any component will do here: it serves only as the owner of a modifier that does not come
    // from the upgrades.
    Component* shield = world.CreateGameObject("Player")->AddComponent<test_support::StepRecorder>(nullptr);
    health.AddStatModifier(1, shield, eStatOperation::Percentage);  // a power-up of the match: it stays
    for (int apply = 0; apply < 2; ++apply) {
        manager->ApplyAllUpgrades();
        Step(10);
        // Level 2 applies the first two steps: health gains 20 + 5 = 25 on top of the doubling by
        // the other modifier, and speed is doubled by a percentage of 1. Applying twice must not
        // stack, which would give 50.
        EXPECT_FLOAT_EQ(health.GetStat(), 2 * health.GetBaseStat() + 25) << "the level's modifiers once";
        EXPECT_FLOAT_EQ(speed.GetStat(), 2 * speed.GetBaseStat());
    }

    // Level 0 owns no steps, so applying it takes the earlier upgrade modifiers away and leaves
    // only the one from the match.
    Store(0, 0);
    manager->ApplyAllUpgrades();
    Step(10);
    EXPECT_FLOAT_EQ(health.GetStat(), 2 * health.GetBaseStat());
    EXPECT_EQ(health.ModifierCount(), 1u);
    EXPECT_EQ(speed.ModifierCount(), 0u);
}

TEST_F(UpgradesManagerTest, AFailedLoadBuysNothingAndIsLogged) {
    Store(1000, 0);
    UpgradesManager* manager = MakeManager();
    // Hits the first reload of the purchase, so neither price nor level is ever looked at.
    backend->FailNext();
    manager->TryUpgradeLevel();
    Step(10);
    EXPECT_EQ(Stored()["UpgradeLevel"], "0");
    EXPECT_GT(log().Count(LogLevel::Exception), 0u);
    manager->TryUpgradeLevel();  // the failed purchase does not block the next one
    Step(10);
    EXPECT_EQ(Stored()["UpgradeLevel"], "1");
}

TEST_F(UpgradesManagerTest, OneManagerSurvivesSceneLoads) {
    UpgradesManager* manager = MakeManager();
    // The scene brings a manager of its own, which has to give way to the one already running; the
    // steps after the load let it disappear before the count.
    world.Scenes().Register("Lobby", [](World& w) { w.CreateGameObject("copy")->AddComponent<UpgradesManager>(); });
    world.LoadScene("Lobby");
    Step(2);
    EXPECT_EQ(UpgradesManager::Instance(), manager);
    EXPECT_EQ(world.FindObjectsOfType<UpgradesManager>().size(), 1u);
}

}  // namespace
