// The wave director across devices: who starts the waves, the size of each wave and its bosses, the
// labels, and kill reports that count once and only from the master.
#include "WavesTestKit.h"
#include "support/LogMatchers.h"
#include "waves/director/WaveArena.h"

using namespace waves_test;
using test_support::HasLogContaining;

namespace {

// Both helpers read device 0's enemies list, since the other devices keep theirs empty. They work
// only after StartWaves and while device 0 is the master.
class WaveDirectorTest : public WavesRoom {
protected:
    // The master reports every enemy of the current wave as killed, and the clients count them.
    void ClearWave() {
        // The ids are copied first because OnEnemyKilled takes the enemy out of this same list,
        // which would upset a loop running over it.
        std::vector<int> ids;
        for (const auto& enemy : Director(0)->enemies) ids.push_back(enemy->view->ViewId());
        // Read before the reports go out, since the last of them is what moves currentWave on.
        const int wave = Director(0)->currentWave;
        On(0, [&] {
            for (int id : ids) Director(0)->OnEnemyKilled(id);
        });
        // The wait needs exactly wave + 1 on every device, so a report counted twice that skipped
        // a wave would time out instead of passing.
        ASSERT_TRUE(Until([&] {
            for (int i = 0; i < room->Count(); ++i) {
                if (Director(i)->currentWave != wave + 1) return false;
            }
            return true;
        }));
        Step(2);  // the new wave's copies reach the others
    }
    int CountTemplate(const std::string& name) {
        int count = 0;
        // The template name is what tells the kinds apart, because regular enemies and bosses
        // alike carry an EnemyAI.
        for (const auto& enemy : Director(0)->enemies) count += enemy->gameObject().TemplateName() == name ? 1 : 0;
        return count;
    }
};

TEST_F(WaveDirectorTest, OnlyTheMasterStartsTheFirstWaveOfEnemiesPerWaveWithoutABossAndTheBox) {
    // Sized before Make, whose own resize to the same count then keeps the wave number set here.
    setups.resize(3);
    for (auto& s : setups) s.currentWave = 5;  // a boss wave number: the first wave still has none
    ASSERT_NO_FATAL_FAILURE(Make(3));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Director(i)->gameObject().GetName(), "WaveSpawner(Clone)");
        EXPECT_EQ(Label(i, "CountLabel"), "Enemies 5 / 5");
        // The label shows currentWave + 1, so an authored 5 reads as 6.
        EXPECT_EQ(Label(i, "WaveLabel"), "WAVE: 6");
    }
    // The targets stand far from the spawn points: from (20, 0, 0) to (0, 0, 40) is about 44.7
    // units, well past the 8 at which an enemy starts to chase. The enemies therefore stay put for
    // the position check below.
    GameObject* target0 = SpawnTarget(0, glm::vec3(0, 0, 40));
    SpawnTarget(1, glm::vec3(0, 0, 41));
    Step(3);

    // A refused start logs its error on the calling device and must leave all three directors
    // untouched.
    On(1, [&] { Director(1)->StartWave(); });
    Step(3);
    EXPECT_THAT(W(1).GetLog(), HasLogContaining(LogLevel::Error, "Only the master client starts the waves."));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Director(i)->gameStarted);
        EXPECT_TRUE(Enemies(i).empty());
    }

    ASSERT_NO_FATAL_FAILURE(StartWaves());
    Step(2);
    EXPECT_EQ(Director(0)->enemies.size(), 5u);
    EXPECT_EQ(CountTemplate("Enemy"), 5);
    // The list above holds what the director kept; this counts every EnemyAI in the master's
    // world, so a boss spawned but not listed would show up too.
    EXPECT_EQ(W(0).FindObjectsOfType<EnemyAI>().size(), 5u) << "no boss";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        WaveSpawner* d = Director(i);
        EXPECT_EQ(Enemies(i).size(), 5u);
        EXPECT_EQ(d->enemies.empty(), i != 0) << "only the master keeps its spawns";
        EXPECT_EQ(d->targets.size(), 2u) << "the players present at the start";
        EXPECT_EQ(d->players.size(), 2u);
        EXPECT_EQ(d->enemiesRemaining, 5);
        EXPECT_EQ(d->totalEnemiesWave, 5);
        for (EnemyAI* e : Enemies(i)) {
            const glm::vec3 at = e->transform().GetPosition();
            // An enemy may use either spawn point, and one unit of slack allows for a position
            // that is not exactly the authored one.
            EXPECT_TRUE(glm::distance(at, kSpawnA) < 1.0f || glm::distance(at, kSpawnB) < 1.0f);
        }
        GameObject* box = W(i).Find("RandomGunBox(Clone)");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->transform().GetPosition(), kBoxPosition);
        EXPECT_EQ(Label(i, "CountLabel"), "Enemies 5 / 5");
    }
    // The master's own target was created first and comes first in its list.
    EXPECT_EQ(Director(0)->targets[0], target0);
    EXPECT_EQ(Director(0)->audioSourceStartRound->clip, Director(0)->startRound);
    EXPECT_TRUE(Director(0)->audioSourceStartRound->IsPlaying());
    EXPECT_FALSE(Director(1)->audioSourceStartRound->IsPlaying()) << "only the master plays the start";

    // A player who arrives after the start is no target.
    SpawnTarget(2, glm::vec3(0, 0, 42));
    // The list is filled at the start and not refreshed by arrivals, so it stays at two although
    // three targets now exist.
    Step(3);
    EXPECT_EQ(Director(0)->targets.size(), 2u);
}

// With 5 enemies per wave, each later wave has 5 + 2 * wave regular enemies: wave 2 gives 9, wave
// 5 gives 15 and wave 30 gives 65. Bosses come on top of that number, so wave 30 totals 65 + 1 + 1
// = 67. The first wave is the exception, with plain enemiesPerWave.
TEST_F(WaveDirectorTest, WaveSizesGrowByTwoWithABossEveryFifthWaveAndTheMonsterAtThirty) {
    struct Case {
        int authoredWave;
        std::vector<std::vector<int>> waves;  // per cleared wave: regular, bosses, monsters
    };
    // Starting at 1 reaches the first boss wave after four clears. Starting at 29 reaches the
    // monster after one, and wave 31 then shows that neither boss carries over.
    const std::vector<Case> cases = {
        {1, {{9, 0, 0}, {11, 0, 0}, {13, 0, 0}, {15, 1, 0}}},
        {29, {{65, 1, 1}, {67, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.authoredWave);
        setups.clear();
        // Cleared and resized so that each case starts from default setups, with only the wave
        // number changed.
        setups.resize(2);
        for (auto& s : setups) s.currentWave = c.authoredWave;
        ASSERT_NO_FATAL_FAILURE(Make(2));
        ASSERT_NO_FATAL_FAILURE(StartWaves());
        Step(2);
        int wave = c.authoredWave;
        for (const auto& expected : c.waves) {
            // Raised before the clear, so that wave names the one about to spawn both in the trace
            // and in the checks below.
            ++wave;
            SCOPED_TRACE(wave);
            ASSERT_NO_FATAL_FAILURE(ClearWave());
            const int total = expected[0] + expected[1] + expected[2];
            EXPECT_EQ(CountTemplate("Enemy"), expected[0]);
            EXPECT_EQ(CountTemplate("Wave5Boss"), expected[1]);
            EXPECT_EQ(CountTemplate("BigMonster"), expected[2]);
            for (const auto& enemy : Director(0)->enemies) {
                const std::string& kind = enemy->gameObject().TemplateName();
                if (kind == "Wave5Boss") {
                    EXPECT_EQ(enemy->transform().GetPosition(), kBossSpawn);
                }
                if (kind == "BigMonster") {
                    EXPECT_EQ(enemy->transform().GetPosition(), kMonsterSpawn);
                }
                // The master's view id is looked up on device 1, which proves that this very enemy
                // arrived there and not just the right number of them.
                EXPECT_NE(Copy(1, enemy->view->ViewId()), nullptr) << "every client has the copy";
            }
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(Director(i)->currentWave, wave);
                EXPECT_EQ(Director(i)->enemiesRemaining, total);
                EXPECT_EQ(Director(i)->totalEnemiesWave, total);
                EXPECT_EQ(Label(i, "WaveLabel"), "WAVE: " + std::to_string(wave + 1));
                EXPECT_EQ(Label(i, "CountLabel"), "Enemies " + std::to_string(total) + " / " + std::to_string(total));
            }
            EXPECT_TRUE(Director(1)->enemies.empty());
        }
        // The old room has to go before the next pass clears setups, because its templates hold
        // pointers into that deque.
        room.reset();
    }
}

TEST_F(WaveDirectorTest, KillReportsCountOnceAndOnlyFromTheMaster) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    ASSERT_NO_FATAL_FAILURE(StartWaves());
    Step(2);
    const int first = FirstEnemyView();
    // Device 1 speaks for the master.
    On(1, [&] {
        // The view id is a real one, so the sender is the only thing wrong with the call. Device 1
        // joined second and is therefore actor 2 in the log.
        Director(1)->GetComponent<NetworkView>()->RPC("IncreaseWave", net::CallTarget::All, first);
        Director(1)->GetComponent<NetworkView>()->RPC("StartGame", net::CallTarget::All, false);
    });
    Step(3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_THAT(W(i).GetLog(), HasLogContaining(LogLevel::Error, "Ignored 'IncreaseWave' on 'WaveSpawner(Clone)' from actor 2"));
        EXPECT_THAT(W(i).GetLog(), HasLogContaining(LogLevel::Error, "Ignored 'StartGame'"));
        EXPECT_EQ(Director(i)->enemiesRemaining, 5);
        EXPECT_TRUE(Director(i)->gameStarted);
    }
    // The same kill reported twice counts once, and every client marks the enemy as reported.
    On(0, [&] {
        // Both reports are made with no frame between them, so the second cannot rely on a later
        // step to have settled the first.
        Director(0)->OnEnemyKilled(first);
        Director(0)->OnEnemyKilled(first);
    });
    Step(3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Director(i)->enemiesRemaining, 4);
        EXPECT_TRUE(Copy<EnemyAI>(i, first)->isRemovedFromWave);
    }
    // The master also drops the reported enemy from its own list, once: 5 becomes 4.
    EXPECT_EQ(Director(0)->enemies.size(), 4u);
}

TEST_F(WaveDirectorTest, MissingAuthoringIsLoggedAndSkipped) {
    setups.resize(1);
    ASSERT_NO_FATAL_FAILURE(Make(1));
    WaveSpawner* d = Director(0);
    // The points are taken away after Make, because Prepare would fill them in again.
    d->spawnPoints.clear();
    d->boxPositions.clear();
    d->wave5BossSpawner = nullptr;
    // This template carries just a NetworkView, so the object can be created and the director then
    // finds no EnemyAI on it.
    d->enemyPrefab = "RandomGunBox";  // a template without an enemy on it
    On(0, [&] {
        d->StartWave();
        d->SpawnWave5Boss();
        // The points come back so that SpawnEnemies gets past the spawn point check and reaches
        // the template without an enemy.
        d->spawnPoints = setups[0].spawnPoints;
        d->SpawnEnemies();
    });
    Step(2);
    // The log belongs to the world, not to the director, so this reference stays good after the
    // director is destroyed below.
    const Log& log = W(0).GetLog();
    EXPECT_THAT(log, HasLogContaining(LogLevel::Error, "no spawn points"));
    EXPECT_THAT(log, HasLogContaining(LogLevel::Error, "no box position"));
    EXPECT_THAT(log, HasLogContaining(LogLevel::Error, "No spawn point for the wave boss"));
    EXPECT_THAT(log, HasLogContaining(LogLevel::Error, "has no EnemyAI"));
    EXPECT_TRUE(d->enemies.empty());
    EXPECT_TRUE(d->gameStarted) << "the start itself still reaches the clients";
    EXPECT_THAT(log, HasLogContaining(LogLevel::Warning, "no players for the enemies to attack"));

    // An enemy in a room without a director: it says so, does nothing and dies without a report.
    W(0).DestroyImmediate(&d->gameObject());
    EnemyAI* lone = nullptr;
    // Made directly as a room object, since there is no director left to spawn it. From here on d
    // points to a destroyed component.
    On(0, [&] { lone = C(0).InstantiateRoomObject("Enemy", glm::vec3(0))->GetComponent<EnemyAI>(); });
    Step(2);
    EXPECT_THAT(log, HasLogContaining(LogLevel::Error, "found no wave director"));
    // One shot of 101 takes an enemy with 100 health to -1. A shot of 100 would leave it alive at
    // exactly 0.
    TestCharacterController* shooter = Shooter(0, 101);
    On(0, [&] { lone->Interact(&shooter->gameObject()); });
    Step(3);
    EXPECT_TRUE(lone->isDead);
    // The mark is set through a director's kill report, so without a director it stays false even
    // though the enemy is dead.
    EXPECT_FALSE(lone->isRemovedFromWave);
}

TEST_F(WaveDirectorTest, TheDirectorFollowsItsClientIntoTheGameSceneAndGoesWithTheRoom) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    // The game scene authors its points on an arena, which hands them to the director.
    W(1).Scenes().Register("Game", [](World& w) {
        GameObject* spawn = w.CreateGameObject("ArenaSpawn");
        spawn->transform().SetPosition(glm::vec3(1, 0, 2));
        auto* arena = w.CreateGameObject("Arena")->AddComponent<WaveArena>();
        arena->spawnPoints = {&spawn->transform()};
        arena->boxPositions = {&spawn->transform()};
    });
    // The same id after the scene change shows that the director itself came along and was not
    // replaced by a new one.
    const int directorView = Director(1)->GetComponent<NetworkView>()->ViewId();
    // Device 0 stays in its scene, so its director serves as the control when device 1 leaves the
    // room.
    C(1).LoadLevel("Game");
    Step(3);
    EXPECT_EQ(W(1).ActiveSceneName(), "Game");
    ASSERT_NE(Director(1), nullptr);
    EXPECT_EQ(Director(1)->GetComponent<NetworkView>()->ViewId(), directorView);
    ASSERT_EQ(Director(1)->spawnPoints.size(), 1u);
    EXPECT_EQ(Director(1)->spawnPoints[0]->GetPosition(), glm::vec3(1, 0, 2));
    EXPECT_EQ(Director(1)->boxPositions[0]->GetPosition(), glm::vec3(1, 0, 2));
    // The arena sets no boss point, and that empty value is taken over too: the director's earlier
    // boss point does not survive.
    EXPECT_FALSE(Director(1)->wave5BossSpawner) << "the scene's authoring replaces the director's";
    C(1).Disconnect();
    Step(3);
    EXPECT_EQ(Director(1), nullptr);
    EXPECT_NE(Director(0), nullptr);
}

// The calls build the list a, b, a. Deactivating a then removes its first entry alone and leaves
// b, a, so a turret added twice needs two removals.
TEST_F(WaveDirectorTest, TurretsJoinTheTargetsAndLeaveThemAgain) {
    setups.resize(1);
    ASSERT_NO_FATAL_FAILURE(Make(1));
    WaveSpawner* d = Director(0);
    GameObject* a = W(0).CreateGameObject("TurretA");
    GameObject* b = W(0).CreateGameObject("TurretB");
    On(0, [&] {
        d->OnNewTurretActivated(a);
        d->OnNewTurretActivated(b);
        d->OnNewTurretActivated(a);
        d->OnNewTurretDeactivated(a);
    });
    ASSERT_EQ(d->targets.size(), 2u);
    EXPECT_EQ(d->targets[0], b);
    EXPECT_EQ(d->targets[1], a);
    EXPECT_TRUE(W(0).GetLog().Contains(LogLevel::Info, "addin turret"));
}

}  // namespace
