// Which enemy a turret picks and whether it is in the firing cone, on one device without a room.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/math/Quaternion.h"
#include "support/WorldFixture.h"
#include "waves/director/WaveSpawner.h"
#include "waves/enemies/EnemyAI.h"
#include "waves/turrets/Turret.h"

namespace {

using namespace platform;

class TurretAim : public test_support::WorldFixture {
protected:
    TurretAim() {
        director = world.CreateGameObject("Director")->AddComponent<WaveSpawner>();
        GameObject* root = world.CreateGameObject("Turret");
        turret = root->AddComponent<Turret>();
        GameObject* cannon = world.CreateGameObject("Cannon", &root->transform());
        cannon->transform().SetLocalPosition(glm::vec3(0, 1.5f, 0));
        turret->cannon = &cannon->transform();
        turret->waveSpawner = director;
    }
    EnemyAI* Enemy(glm::vec3 at, bool dead = false) {
        GameObject* go = world.CreateGameObject("Enemy");
        go->transform().SetPosition(at);
        auto* enemy = go->AddComponent<EnemyAI>();
        enemy->isDead = dead;
        return enemy;
    }
    WaveSpawner* director;
    Turret* turret;
};

// An enemy placed `degrees` off the cannon's forward, seen from the cannon.
TEST_F(TurretAim, FiringConeIsHalfTheDetectionAngleEitherSide) {
    struct Case {
        float detectionAngle;
        float degrees;
        bool inFront;
    };
    const glm::vec3 cannon = turret->cannon->GetPosition();
    for (const Case& c : std::vector<Case>{{60, 0, true},
                                           {60, 29, true},
                                           {60, 31, false},
                                           {60, -29, true},
                                           {60, 180, false},
                                           {120, 59, true},
                                           {120, 61, false}}) {
        SCOPED_TRACE(testing::Message() << c.detectionAngle << " / " << c.degrees);
        turret->detectionAngle = c.detectionAngle;
        // Tilted up and sideways at once: the cone is round, not only a yaw limit.
        const glm::vec3 off = AngleAxis(c.degrees, glm::normalize(glm::vec3(1, 1, 0))) * glm::vec3(0, 0, 1);
        EXPECT_EQ(turret->IsEnemyInFront(*Enemy(cannon + off * 10.0f)), c.inFront);
    }
    // An enemy on the cannon itself has no direction and counts as straight ahead.
    EXPECT_TRUE(turret->IsEnemyInFront(*Enemy(cannon)));
}

// The enemies in play on this device, by their distance from the turret (at the origin).
TEST_F(TurretAim, NearestSearchStartsFromTheHeadOfTheList) {
    struct Entry {
        float distance;
        bool dead = false;
        bool gone = false;
    };
    struct Case {
        const char* what;
        std::vector<Entry> enemies;
        size_t target;  // index into enemies
    };
    const std::vector<Case> cases = {
        {"a dead head stays when nothing is nearer", {{5, true}, {8}}, 0},
        {"a nearer live enemy replaces a dead head", {{9, true}, {4}}, 1},
        {"dead enemies after the head are passed over", {{6}, {2, true}, {4}}, 2},
        {"on equal distance the earlier one stays", {{6}, {3}, {3}}, 1},
        {"a head that is gone leaves the search to the others", {{1, false, true}, {7}, {9}}, 1},
    };
    // Before the first wave the list is empty: no target.
    turret->FindClosestEnemy();
    EXPECT_EQ(turret->closestEnemy.Get(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        director->enemiesInPlay.clear();
        std::vector<EnemyAI*> made;
        for (const Entry& e : c.enemies) {
            EnemyAI* enemy = Enemy(glm::vec3(0, 0, e.distance), e.dead);
            made.push_back(enemy);
            director->enemiesInPlay.emplace_back(enemy);
            if (e.gone) world.DestroyImmediate(&enemy->gameObject());
        }
        turret->FindClosestEnemy();
        EXPECT_EQ(turret->closestEnemy.Get(), made[c.target]);
        EXPECT_FLOAT_EQ(turret->closestDistance, c.enemies[c.target].distance);
    }
    // An empty list later keeps the target found earlier.
    EnemyAI* kept = turret->closestEnemy.Get();
    director->enemiesInPlay.clear();
    turret->FindClosestEnemy();
    EXPECT_EQ(turret->closestEnemy.Get(), kept);
}

}  // namespace
