/*
 * Runs the prototype shooting, projectile, zombie and health components in one simulated world and
 * reads the outcome from positions, velocities, health values and log entries. The fixture
 * registers the bullet template and builds players, zombies and flying shots, leaving the latest
 * player's health and the latest zombie's AI in two shared pointers. Tests advance time by
 * stepping the world, so the frame counts decide what has happened by each check. Damage comes
 * either from physical contact or from collision events handed straight to the zombie.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Physics.h"
#include "player/prototypes/PlayerHealth.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"
#include "waves/prototype/PlayerShoot.h"
#include "waves/prototype/ZombieAI.h"

using namespace platform;
using test_support::HasLogEntry;

namespace {

// Matches the whole text and counts over the entire log, so the result is a running total for the
// test, not the deaths since the last call.
long Deaths(const Log& log) {
    return std::count_if(log.Entries().begin(), log.Entries().end(),
                         [](const LogEntry& e) { return e.text == "Player has died."; });
}

class PrototypeShooterTest : public test_support::WorldFixture {
protected:
    PrototypeShooterTest() {
        world.Templates().Register("Bullet", [](GameObject& root) {
            // Without gravity the bullet keeps its launch velocity, which a test still reads
            // exactly several frames after the shot.
            root.AddComponent<Rigidbody>()->SetUseGravity(false);
            root.AddComponent<SphereCollider>(0.1f);
        });
    }
    GameObject* Player(glm::vec3 at) {
        GameObject* player = world.CreateGameObject("Player");
        player->SetTag("Player");
        player->transform().SetPosition(at);
        player->AddComponent<Rigidbody>()->SetUseGravity(false);
        player->AddComponent<BoxCollider>(glm::vec3(1));
        health = player->AddComponent<PlayerHealth>();
        return player;
    }
    GameObject* Zombie(glm::vec3 at) {
        GameObject* zombie = world.CreateGameObject("Zombie");
        zombie->SetTag("Zombie");
        zombie->transform().SetPosition(at);
        zombie->AddComponent<BoxCollider>(glm::vec3(1));
        zombieAI = zombie->AddComponent<ZombieAI>();
        return zombie;
    }
    // A body carrying the launcher, sent toward +x at 10 units per second.
    GameObject* Projectile(glm::vec3 at) {
        GameObject* shot = world.CreateGameObject("Shot");
        shot->transform().SetPosition(at);
        auto* body = shot->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        body->SetVelocity({10, 0, 0});
        shot->AddComponent<SphereCollider>(0.2f);
        shot->AddComponent<PlayerShoot>()->bulletPrefab = "Bullet";
        return shot;
    }
    Input& input() { return world.GetService<Input>(); }

    PlayerHealth* health = nullptr;
    ZombieAI* zombieAI = nullptr;
};

// The muzzle is turned 90 degrees about y, which swings forward from +z to +x; a launch speed of
// 20 therefore has to show as (20, 0, 0).
TEST_F(PrototypeShooterTest, FireLaunchesACopyFromTheFirePointWithAnInstantImpulse) {
    GameObject* gun = world.CreateGameObject("Gun");
    GameObject* muzzle = world.CreateGameObject("Muzzle", &gun->transform());
    muzzle->transform().SetPositionAndRotation({1, 2, 3}, Euler(0, 90, 0));
    auto* shooter = gun->AddComponent<PlayerShoot>();
    shooter->bulletPrefab = "Bullet";
    shooter->firePoint = &muzzle->transform();
    Step();

    input().PressButton("Fire1");
    Step();
    input().ReleaseButton("Fire1");
    Step(3);  // held or not, one press is one shot
    // Neither gun nor muzzle has a sphere collider, so counting these colliders counts the
    // bullets.
    const auto bullets = world.FindObjectsOfType<SphereCollider>();
    ASSERT_EQ(bullets.size(), 1u);
    GameObject& bullet = bullets[0]->gameObject();
    EXPECT_EQ(bullet.GetName(), "Bullet(Clone)");
    const glm::vec3 velocity = bullet.GetComponent<Rigidbody>()->GetVelocity();
    EXPECT_NEAR(Distance(velocity, glm::vec3(20, 0, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(Angle(bullet.transform().GetRotation(), Euler(0, 90, 0)), 0.0f, 0.01f);

    shooter->firePoint = nullptr;
    shooter->Shoot();
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Error, "PlayerShoot on \"Gun\" has no fire point; nothing was shot."));
}

TEST_F(PrototypeShooterTest, AProjectileSpendsItselfOnAZombieButNotOnAnythingElse) {
    GameObject* wall = world.CreateGameObject("Wall");
    wall->transform().SetPosition({3, 0, 0});
    wall->AddComponent<BoxCollider>(glm::vec3(1, 4, 4));
    // A Ref turns false once its object is destroyed, so it can be tested after the steps where a
    // raw pointer would dangle.
    const Ref<GameObject> blocked = Projectile({0, 0, 0});
    // At 10 units per second the shot covers the 3 units to the wall's centre in 0.3 s, so one
    // second surely includes the hit.
    StepSeconds(1);
    EXPECT_TRUE(blocked);
    EXPECT_TRUE(wall->IsAlive());

    const Ref<GameObject> zombie = Zombie({3, 0, 10});
    zombieAI->SetEnabled(false);  // stands still
    // This lane runs at z = 10, clear of the wall and of the first shot, so the zombie is the one
    // thing in its path.
    const Ref<GameObject> shot = Projectile({0, 0, 10});
    StepSeconds(1);
    EXPECT_FALSE(zombie);
    EXPECT_FALSE(shot);
    EXPECT_TRUE(blocked);
}

TEST_F(PrototypeShooterTest, TheZombieWalksStraightAtThePlayerAndHurtsItOnContact) {
    // The player stands one unit higher than the zombie, so facing it needs a tilt upward as well
    // as a turn.
    GameObject* player = Player({0, 1, 10});
    Zombie({0, 0, 0});
    Step();
    EXPECT_EQ(zombieAI->Target(), player);
    Step(16);
    const glm::vec3 toPlayer = Normalized(player->transform().GetPosition() - zombieAI->transform().GetPosition());
    EXPECT_NEAR(Angle(zombieAI->transform().Forward(), toPlayer), 0.0f, 0.1f) << "faces it fully in 3D";
    EXPECT_NEAR(Magnitude(zombieAI->transform().GetPosition()), 2.0f * 17 / 64, 1e-3f);  // 17 frames, the first one included
    // At 2 units per second the zombie can cover about 12.5 units in the whole test, more than the
    // 10.05 between the starting points. The number of contacts is left open, hence a check for
    // any loss at all.
    StepSeconds(6);
    EXPECT_LT(health->CurrentHealth(), 100.0f);
}

TEST_F(PrototypeShooterTest, EveryPlayerCollisionCostsTheAttackDamageAndDeathRepeatsBelowZero) {
    // At 50 units away the player never touches the zombie, so the hand-made collisions below are
    // the only source of damage.
    GameObject* player = Player({50, 0, 0});
    GameObject* stranger = world.CreateGameObject("Stranger");
    auto* strangerHealth = stranger->AddComponent<PlayerHealth>();
    stranger->AddComponent<BoxCollider>();
    Zombie({0, 0, 0});
    zombieAI->SetEnabled(false);
    Step();
    Collision withPlayer;
    withPlayer.collider = player->GetComponent<Collider>();
    Collision withStranger;
    withStranger.collider = stranger->GetComponent<Collider>();

    zombieAI->OnCollisionEnter(withStranger);  // not tagged "Player"
    EXPECT_FLOAT_EQ(strangerHealth->CurrentHealth(), 100.0f);
    // Each hit costs 10, so nine of them take 100 down to 10 and the tenth reaches exactly 0, the
    // first value that logs a death.
    for (int hit = 1; hit <= 9; ++hit) zombieAI->OnCollisionEnter(withPlayer);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), 10.0f);
    EXPECT_EQ(Deaths(log()), 0);
    zombieAI->OnCollisionEnter(withPlayer);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), 0.0f);
    EXPECT_EQ(Deaths(log()), 1);
    zombieAI->OnCollisionEnter(withPlayer);
    zombieAI->OnCollisionEnter(withPlayer);
    // Health is not clamped: two hits after death give -20, and each logs another death, making
    // three.
    EXPECT_FLOAT_EQ(health->CurrentHealth(), -20.0f);
    EXPECT_EQ(Deaths(log()), 3);
}

}  // namespace
