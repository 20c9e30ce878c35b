// The networked enemy across devices: shots, kills and pay, removal, bad calls from peers, the
// master's chase and attack, pooled hit effects, and a master that leaves in the middle of a wave.
#include "WavesTestKit.h"
#include "support/LogMatchers.h"

#include <chrono>

using namespace waves_test;
using test_support::HasLogContaining;

namespace {

// Counts the attack calls a copy receives and remembers the last value.
class AttackCallCounter : public Component {
public:
    int calls = 0;
    bool last = false;
    void Awake() override {
        RegisterMethod<bool>("EnemyAttack", std::function<void(bool)>([this](bool value) {
                                 ++calls;
                                 last = value;
                             }));
    }
};

class EnemyTest : public WavesRoom {
protected:
    void StartWithEnemies(int devices) {
        ASSERT_NO_FATAL_FAILURE(Make(devices));
        ASSERT_NO_FATAL_FAILURE(StartWaves());
        Step(2);
        enemy = FirstEnemyView();
    }
    template <class... A>
    void Send(int from, const std::string& method, A... args) {
        On(from, [&] { Copy<NetworkView>(from, enemy)->RPC(method, net::CallTarget::All, args...); });
    }
    // Moves the master's enemy; the others follow through the stream.
    void Place(int viewId, glm::vec3 at) {
        On(0, [&] { Copy<EnemyAI>(0, viewId)->agent->Warp(at); });
    }

    int enemy = 0;
};

TEST_F(EnemyTest, ShotsOfFiftyKillAHundredOnlyBelowZeroAndPayTheKillingShooterOnce) {
    struct Case {
        int extraDamage;  // 2 with the sword power-up
        int shotsToKill;
    };
    for (const Case c : {Case{1, 3}, Case{2, 2}}) {
        SCOPED_TRACE(c.extraDamage);
        setups.clear();
        ASSERT_NO_FATAL_FAILURE(StartWithEnemies(2));
        TestCharacterController* shooter = Shooter(1);
        TestCharacterController* other = Shooter(0);
        shooter->extraDamage = other->extraDamage = c.extraDamage;
        for (int shot = 1; shot < c.shotsToKill; ++shot) {
            Shoot(1, shooter, enemy);
            Step(3);
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(Copy<EnemyAI>(i, enemy)->health, 0) << "exactly 0 still lives";
            EXPECT_FALSE(Copy<EnemyAI>(i, enemy)->isDead);
        }
        // The killing shot and, in the same moment, a shot from the master's device.
        Shoot(1, shooter, enemy);
        Shoot(0, other, enemy);
        Step(4);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EnemyAI* e = Copy<EnemyAI>(i, enemy);
            EXPECT_TRUE(e->isDead);
            EXPECT_FALSE(e->collider->enabled());
            EXPECT_EQ(Score(i, 2), 100) << "the killer's score, seen everywhere";
            EXPECT_EQ(Score(i, 1), 0) << "the later hit pays nothing";
            EXPECT_EQ(Director(i)->enemiesRemaining, 4) << "one kill reported";
        }
        // A shot at a dead enemy does nothing at all.
        Shoot(1, shooter, enemy);
        Step(3);
        EXPECT_EQ(Score(0, 2), 100);
        EXPECT_EQ(Director(0)->enemiesRemaining, 4);

        // The death plays out on the master; then every client removes its copy, 3 s later for good.
        ASSERT_TRUE(Until([&] { return !Copy(0, enemy)->activeSelf() && !Copy(1, enemy)->activeSelf(); }, 3.0));
        StepSeconds(2.8);
        EXPECT_NE(Copy(1, enemy), nullptr);
        StepSeconds(0.4);
        EXPECT_EQ(Copy(0, enemy), nullptr);
        EXPECT_EQ(Copy(1, enemy), nullptr);
        // The master took the body out of the room: a device that joins now gets only the living.
        setups.emplace_back();
        const int late = room->AddWorld();
        Prepare(late);
        ASSERT_TRUE(room->ConnectAll());
        ASSERT_TRUE(C(late).JoinRoom("waves"));
        ASSERT_TRUE(Until([&] { return C(late).InRoom() && Enemies(late).size() == 4u; }));
        Step(3);
        EXPECT_EQ(Copy(late, enemy), nullptr);
        EXPECT_EQ(Enemies(late).size(), 4u);
        room.reset();
    }
}

TEST_F(EnemyTest, AShotWithoutAGunDoesNothingATurretDoesOneAndNoMarkerMeansNoHit) {
    ASSERT_NO_FATAL_FAILURE(StartWithEnemies(2));
    TestCharacterController* shooter = Shooter(1);
    shooter->hasGunWindows = false;  // holds no gun
    Shoot(1, shooter, enemy);
    Step(3);
    EXPECT_EQ(Copy<EnemyAI>(0, enemy)->health, 100);

    GameObject* turret = W(1).CreateGameObject("Turret");
    On(1, [&] { Copy<EnemyAI>(1, enemy)->Interact(turret); });
    Step(3);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Copy<EnemyAI>(i, enemy)->health, 99);

    // A gun is held but no model is shown: the last prepared damage (the turret's 1) is used again.
    shooter->hasGunWindows = true;
    shooter->gunsInHandle[0]->gameObject().SetActive(false);
    Shoot(1, shooter, enemy);
    Step(3);
    EXPECT_EQ(Copy<EnemyAI>(0, enemy)->health, 98);

    Copy<EnemyAI>(1, enemy)->hitVFX = nullptr;
    On(1, [&] { Copy<EnemyAI>(1, enemy)->Interact(turret); });
    Step(3);
    EXPECT_EQ(Copy<EnemyAI>(0, enemy)->health, 98);
}

TEST_F(EnemyTest, BadHitsAndCallsFromPeersAreLoggedAndChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(StartWithEnemies(2));
    Send(1, "OnEnemyHit", -500, std::string("user-device1"));
    Send(1, "OnEnemyHit", 50.5f, std::string("user-device1"));  // the service carries only finite floats
    Send(1, "EnemyAttack", true);
    Send(1, "DestroyResource");
    Step(4);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_THAT(W(i).GetLog(), HasLogContaining(LogLevel::Error, "with the negative damage -500"));
        EXPECT_THAT(W(i).GetLog(), HasLogContaining(LogLevel::Error, "Method 'OnEnemyHit' on 'Enemy(Clone)' expects"))
            << "a damage that is no whole number never reaches the enemy";
        EXPECT_THAT(W(i).GetLog(), HasLogContaining(LogLevel::Error, "Ignored 'EnemyAttack' on 'Enemy(Clone)' from actor 2"));
        EXPECT_THAT(W(i).GetLog(), HasLogContaining(LogLevel::Error, "Ignored 'DestroyResource'"));
        EnemyAI* e = Copy<EnemyAI>(i, enemy);
        EXPECT_EQ(e->health, 100);
        EXPECT_FALSE(e->damageCollider->activeSelf());
        EXPECT_TRUE(e->gameObject().activeSelf());
    }
    // A killing hit that names another player pays nobody.
    Send(1, "OnEnemyHit", 101, std::string("user-device0"));
    Step(4);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Copy<EnemyAI>(i, enemy)->isDead);
        EXPECT_EQ(Score(i, 1), 0);
        EXPECT_EQ(Score(i, 2), 0);
        EXPECT_THAT(W(i).GetLog(), HasLogContaining(LogLevel::Error, "names the user 'user-device0', not its sender's"));
    }
    EXPECT_EQ(Director(1)->enemiesRemaining, 4) << "the kill itself still counts";
}

TEST_F(EnemyTest, TheMasterChasesTheNearestTargetWithinEightAndAttacksWithinThree) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    GameObject* far = SpawnTarget(1, glm::vec3(0, 0, 30));
    SpawnTarget(1, glm::vec3(0, 0, 0));
    Step(3);
    ASSERT_NO_FATAL_FAILURE(StartWaves());
    Step(2);
    enemy = FirstEnemyView();
    auto* counter = Copy(1, enemy)->AddComponent<AttackCallCounter>();
    EnemyAI* master = Copy<EnemyAI>(0, enemy);

    // 8 units away: nothing at all.
    Place(enemy, glm::vec3(8, 0, 0));
    Step(1);
    const glm::quat facing = master->transform().GetRotation();
    Step(20);
    EXPECT_EQ(master->transform().GetRotation(), facing) << "not even turning";
    EXPECT_NE(master->player.Get(), far) << "the nearer target, though added later";
    EXPECT_FALSE(master->agent->HasPath());
    EXPECT_FALSE(master->animator->GetBool("Move"));
    const glm::vec3 stayed = master->transform().GetPosition();
    EXPECT_FLOAT_EQ(stayed.x, 8.0f) << "where it was put on the mesh";
    EXPECT_FLOAT_EQ(stayed.z, 0.0f);
    EXPECT_EQ(counter->calls, 0);

    // 6 units: it walks to the target over the mesh and turns to it.
    Place(enemy, glm::vec3(6, 0, 0));
    Step(10);
    EXPECT_TRUE(master->animator->GetBool("Move"));
    EXPECT_TRUE(master->agent->HasPath());
    ASSERT_TRUE(Until([&] { return glm::length(master->transform().GetPosition()) < 2.9f; }, 3.0));
    EXPECT_LT(master->transform().Forward().x, -0.5f) << "facing the target";
    Step(4);
    EXPECT_GT(glm::distance(Copy(1, enemy)->transform().GetPosition(), glm::vec3(6, 0, 0)), 2.0f)
        << "the other client sees it walk";

    // Within 3 units: it attacks, and says so every frame; the hitting moment arms the collider, and
    // every device hears the swing once as it does.
    auto swings = [&](int device) {
        const std::vector<AudioPlay>& plays = W(device).GetService<Audio>().Plays();
        return std::count_if(plays.begin(), plays.end(),
                             [](const AudioPlay& play) { return play.clip && play.clip->Name() == "Swing"; });
    };
    EXPECT_FALSE(master->animator->GetBool("Move"));
    const int before = counter->calls;
    Step(10);
    EXPECT_GE(counter->calls - before, 9);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(swings(i), 0) << "device " << i;
    master->animator->ForceStateForTest(EnemyAI::kAttackState, 0.51f);
    Step(3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Copy<EnemyAI>(i, enemy)->damageCollider->activeSelf());
        EXPECT_EQ(swings(i), 1) << "device " << i;
    }
    EXPECT_TRUE(counter->last);
    EXPECT_TRUE(W(0).GetLog().Contains(LogLevel::Info, "Animation is in the middle"));
    master->animator->ForceStateForTest(EnemyAI::kAttackState, 0.52f);
    Step(3);
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(Copy<EnemyAI>(i, enemy)->damageCollider->activeSelf());
    master->animator->ClearTestOverride();

    // The other client never drives its copy.
    EXPECT_FALSE(Copy<EnemyAI>(1, enemy)->agent->HasPath());
}

TEST_F(EnemyTest, ElevenHitsTakeElevenPooledEffectsThatComeBackAfterASecondEvenWhenTheEnemyGoes) {
    ASSERT_NO_FATAL_FAILURE(StartWithEnemies(1));
    TestCharacterController* shooter = Shooter(0, 1);
    for (int hit = 0; hit < 11; ++hit) Shoot(0, shooter, enemy);
    Step(2);
    ObjPooler* pool = W(0).FindObjectOfType<ObjPooler>();
    ASSERT_EQ(pool->pooledObjects.size(), 11u);
    const glm::vec3 at = Copy(0, enemy)->transform().GetPosition();
    for (const auto& effect : pool->pooledObjects) {
        ASSERT_TRUE(effect->activeSelf());
        const glm::vec3 offset = effect->transform().GetPosition() - at;
        EXPECT_LE(std::abs(offset.x), 0.3f);
        EXPECT_GE(offset.y, 0.3f);
        EXPECT_LE(offset.y, 0.85f);
        EXPECT_EQ(offset.z, 0.0f);
    }
    // The enemy goes within the second.
    Send(0, "DestroyResource");
    StepSeconds(0.5);
    ASSERT_FALSE(Copy(0, enemy)->activeSelf());
    StepSeconds(0.6);
    for (const auto& effect : pool->pooledObjects) EXPECT_FALSE(effect->activeSelf());
    On(0, [&] { EXPECT_EQ(pool->GetPooledObject(), pool->pooledObjects[0].Get()); });
    EXPECT_EQ(pool->pooledObjects.size(), 11u);
}

TEST_F(EnemyTest, WhenTheMasterLeavesMidWaveTheNewMasterRunsTheEnemiesAndCountsEachKillOnce) {
    ASSERT_NO_FATAL_FAILURE(Make(3));
    SpawnTarget(1, glm::vec3(0, 0, 0));
    Step(3);
    ASSERT_NO_FATAL_FAILURE(StartWaves());
    Step(2);
    const int first = Director(0)->enemies[0]->view->ViewId();
    const int second = Director(0)->enemies[1]->view->ViewId();
    TestCharacterController* shooter = Shooter(2);
    for (int shot = 0; shot < 3; ++shot) {
        Shoot(2, shooter, first);
        Step(2);
    }
    // The master reports the kill and leaves before anything else happens.
    ASSERT_TRUE(Until([&] { return Copy<EnemyAI>(0, first)->isRemovedFromWave; }));
    C(0).Disconnect();
    ASSERT_TRUE(Until([&] { return C(1).IsMasterClient(); }));
    Step(20);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(Director(i)->enemiesRemaining, 4) << "counted once, though the new master saw it dead";
        EXPECT_EQ(Score(i, 3), 100);
    }

    // The new master drives the enemies: one brought near the target walks to it.
    On(1, [&] { Copy<EnemyAI>(1, second)->agent->Warp(glm::vec3(6, 0, 0)); });
    ASSERT_TRUE(Until([&] { return Copy<EnemyAI>(1, second)->agent->HasPath(); }, 1.0));
    // It reports the next kill, once.
    for (int shot = 0; shot < 3; ++shot) {
        Shoot(2, shooter, second);
        Step(2);
    }
    Step(20);
    for (int i = 1; i < 3; ++i) EXPECT_EQ(Director(i)->enemiesRemaining, 3);
    // And it removes the first body, whose death it was told of.
    ASSERT_TRUE(Until([&] { return !Copy(1, first)->activeSelf() && !Copy(2, first)->activeSelf(); }, 3.0));
}

TEST_F(EnemyTest, WhenTheMasterFallsSilentOverTheNetworkTheWaveGoesOnWithinFiveSeconds) {
    ASSERT_NO_FATAL_FAILURE(Make(3, RoomOfWorlds::Transport::Enet));
    SpawnTarget(1, glm::vec3(0, 0, 0));
    Step(3);
    ASSERT_NO_FATAL_FAILURE(StartWaves());
    Step(2);
    const int enemy = Director(0)->enemies[0]->view->ViewId();
    ASSERT_TRUE(Until([&] { return Copy(1, enemy) != nullptr; }));

    // The master's device stops answering, as a phone that died or lost its network would.
    room->Freeze(0);
    const auto died = std::chrono::steady_clock::now();
    ASSERT_TRUE(Until([&] { return C(1).IsMasterClient(); }, 5.0));
    // The new master drives the wave: an enemy brought near the target walks to it.
    On(1, [&] { Copy<EnemyAI>(1, enemy)->agent->Warp(glm::vec3(6, 0, 0)); });
    ASSERT_TRUE(Until([&] { return Copy<EnemyAI>(1, enemy)->agent->HasPath(); }, 2.0));
    EXPECT_LT(std::chrono::steady_clock::now() - died, std::chrono::seconds(5));
    EXPECT_EQ(Director(1)->enemiesRemaining, Director(2)->enemiesRemaining);
}

}  // namespace
