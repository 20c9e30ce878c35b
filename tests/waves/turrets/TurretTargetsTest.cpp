// Turrets as the enemies' targets and their shots, in a room of two devices.
#include <cmath>
#include <ostream>

#include "waves/turrets/TurretTestKit.h"

namespace turrets_test {
namespace {

TEST_F(TurretRoom, PlacedTurretIsATargetOnEveryDeviceUntilDestroyed) {
    const int id = Place(0, glm::vec3(0, 0, 0));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(TargetCount(i), 1u);
        EXPECT_EQ(Director(i)->targets[0].Get(), &TurretOn(i, id)->gameObject());
    }
    On(0, [&] { C(0).Destroy(&TurretOn(0, id)->gameObject()); });
    ASSERT_TRUE(Until([&] { return GoneEverywhere(id); }));
    Step();  // the copies' end of frame
    for (int i = 0; i < 2; ++i) EXPECT_EQ(TargetCount(i), 0u) << i;
}

struct ShotCase {
    const char* what;
    float distance;  // from the turret to the enemy
    float degrees;   // between the held cannon's forward and the enemy
    bool shoots;
};

void PrintTo(const ShotCase& c, std::ostream* os) {
    *os << c.what << " (" << c.distance << " units, " << c.degrees << " degrees)";
}

class TurretShots : public TurretRoom, public testing::WithParamInterface<ShotCase> {};

// The turret belongs to device 1, which is not the master: it aims from the enemies its own client
// holds. The cannon is held still, so the angle stays what the case says while the turret would turn
// toward its target. The master's copy fires too, but only the owner's shots hit.
TEST_P(TurretShots, ShootsOnlyInRangeAndInsideTheCone) {
    const ShotCase& c = GetParam();
    const glm::vec3 enemyAt(0, 0, c.distance);
    SpawnEnemiesAt(enemyAt);
    const int id = Place(1, glm::vec3(0, 0, 0));
    Turret* turret = TurretOn(1, id);
    Turret* copy = TurretOn(0, id);
    const glm::vec3 toEnemy = enemyAt - turret->cannon->GetPosition();
    const glm::vec3 axis = glm::normalize(glm::cross(toEnemy, glm::vec3(0, 1, 0)));
    for (Turret* held : {turret, copy}) {
        auto* hold = held->gameObject().AddComponent<HoldCannon>();
        hold->cannon = held->cannon;
        hold->rotation = AngleAxis(c.degrees, axis) * LookRotation(toEnemy);
        held->cannon->SetRotation(hold->rotation);
    }

    StartWaves();
    const int enemyId = FirstEnemyView();
    auto* spy = Copy<GameObject>(0, enemyId)->AddComponent<HitSpy>();

    std::vector<int64_t> shotFrames;
    bool copyShot = false;
    for (int frame = 0; frame < 3 * 64; ++frame) {
        Step();
        if (turret->shotTimer == 0.0f) {
            shotFrames.push_back(W(1).GetTime().frameCount);
            EXPECT_TRUE(turret->animator->GetCurrentAnimatorStateInfo(0).IsName("shoot"));
        }
        copyShot = copyShot || copy->animator->GetCurrentAnimatorStateInfo(0).IsName("shoot");
    }
    Step(2);  // the last hit's way back
    EXPECT_EQ(copyShot, c.shoots) << "every copy aims at the enemies its device holds";
    if (!c.shoots) {
        EXPECT_TRUE(shotFrames.empty());
        EXPECT_TRUE(spy->hits.empty());
        EXPECT_EQ(Copy<EnemyAI>(0, enemyId)->health, 100);
        return;
    }
    ASSERT_GE(shotFrames.size(), 3u);
    // More than half a second between shots: 33 frames of 1/64 s, as 32 make exactly 0.5.
    for (size_t k = 1; k < shotFrames.size(); ++k) EXPECT_EQ(shotFrames[k] - shotFrames[k - 1], 33);
    ASSERT_EQ(spy->hits.size(), shotFrames.size());
    for (const auto& hit : spy->hits) {
        EXPECT_EQ(hit.damage, 1);
        EXPECT_EQ(hit.sender, C(1).LocalActorNumber());
        EXPECT_EQ(hit.userId, C(1).LocalPlayer()->UserId());
    }
    EXPECT_EQ(Copy<EnemyAI>(0, enemyId)->health, 100 - static_cast<int>(shotFrames.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, TurretShots,
                         testing::Values(ShotCase{"InsideTheCone", 10.0f, 29.0f, true},
                                         ShotCase{"OutsideTheCone", 10.0f, 31.0f, false},
                                         ShotCase{"OutOfRange", 10.5f, 0.0f, false}),
                         [](const testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace turrets_test
