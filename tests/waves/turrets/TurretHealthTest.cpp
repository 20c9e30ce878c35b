// A turret's health: shared by "UpdateHealth", worn down by enemy contact, and the end at zero.
#include <algorithm>
#include <limits>

#include "platform/ui/EventSystem.h"
#include "support/LogMatchers.h"
#include "waves/turrets/TurretTestKit.h"

namespace turrets_test {
namespace {

using test_support::HasLogContaining;

TEST_F(TurretRoom, CarriedHealthReachesEveryCopyWithinItsBounds) {
    const int id = Place(0, glm::vec3(0, 0, 0));
    struct Case {
        const char* what;
        float sent;
        float health;
    };
    for (const Case& c : {Case{"dropped with 40 left", 40.0f, 40.0f}, Case{"more than the maximum", 150.0f, 100.0f}}) {
        SCOPED_TRACE(c.what);
        On(0, [&] { TurretOn(0, id)->SavePreviousHealth(c.sent); });
        Step();  // sent in one frame, applied by every copy at the start of the next
        for (int i = 0; i < 2; ++i) {
            Turret* copy = TurretOn(i, id);
            ASSERT_NE(copy, nullptr) << i;
            EXPECT_FLOAT_EQ(copy->currentHealth, c.health) << i;
            EXPECT_FLOAT_EQ(copy->healthbar->GetFillAmount(), c.health / 100.0f) << i;
            // What players see is the bar above the turret, not a picture over the screen.
            const Transform* level = copy->transform().Find("HealthBar/Level");
            ASSERT_NE(level, nullptr) << i;
            EXPECT_FLOAT_EQ(level->GetLocalScale().x, c.health / 100.0f) << i;
            const std::vector<Graphic*> drawn = W(i).GetService<EventSystem>().DrawList();
            EXPECT_EQ(std::count(drawn.begin(), drawn.end(), copy->healthbar.Get()), 0) << i;
        }
        On(0, [&] { TurretOn(0, id)->SavePreviousHealth(100.0f); });
        Step(2);
    }
}

// The room's transport refuses such floats already; a receiver called by name on the device itself
// refuses them too.
TEST_F(TurretRoom, HealthThatIsNotAFiniteNumberIsRefused) {
    const int id = Place(0, glm::vec3(0, 0, 0));
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        On(1, [&] { TurretOn(1, id)->CallMethod("UpdateHealth", {Value(bad)}); });
        EXPECT_FLOAT_EQ(TurretOn(1, id)->currentHealth, 100.0f);
        EXPECT_FLOAT_EQ(TurretOn(1, id)->healthbar->GetFillAmount(), 1.0f);
    }
    EXPECT_THAT(W(1).GetLog(), HasLogContaining(LogLevel::Error, "not a finite number"));
    Step(3);
    EXPECT_NE(TurretOn(1, id), nullptr);
}

// Enemies made only on device 1, which is neither the master nor the owner: their contact is
// registered there alone, and what it sends reaches the owner.
TEST_F(TurretRoom, TwoEnemiesTouchingForOneStepTakeTwiceTheContactDamage) {
    const int id = Place(0, glm::vec3(0, 0, 0));
    Turret* copy = TurretOn(1, id);
    std::vector<GameObject*> enemies;
    On(1, [&] {
        for (float x : {0.9f, -0.9f}) {
            GameObject* go = W(1).CreateGameObject("LocalEnemy");
            go->transform().SetPosition(glm::vec3(x, 0, 0));
            go->AddComponent<CapsuleCollider>(0.5f, 2.0f, 1, glm::vec3(0, 1, 0));
            go->AddComponent<EnemyAI>();
            enemies.push_back(go);
        }
    });
    ASSERT_TRUE(Until([&] { return copy->currentHealth < 100.0f; }, 1.0));
    EXPECT_FLOAT_EQ(copy->currentHealth, 94.0f);
    for (GameObject* go : enemies) go->SetActive(false);  // the contact lasted one physics step
    Step(4);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(TurretOn(i, id)->currentHealth, 94.0f) << i;
        EXPECT_FLOAT_EQ(TurretOn(i, id)->healthbar->GetFillAmount(), 0.94f) << i;
    }
}

TEST_F(TurretRoom, OwnerAtZeroRemovesTheTurretEverywhere) {
    const int id = Place(0, glm::vec3(0, 0, 0));
    On(0, [&] { TurretOn(0, id)->TakeDamage(100.0f); });
    EXPECT_EQ(TurretOn(0, id), nullptr) << "the owner's network destroy is at once";
    ASSERT_TRUE(Until([&] { return GoneEverywhere(id); }, 1.0));
    Step();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(TargetCount(i), 0u) << i;
    EXPECT_THAT(W(0).GetLog(), HasLogContaining(LogLevel::Info, "TURRET DEATH"));
}

// The killing damage is registered by a copy that is not the owner's: that copy ignores anything
// after it, and the owner, told of the zero, takes the turret out of the room for later joiners too.
TEST_F(TurretRoom, CopyAtZeroIgnoresLaterHealthAndTheOwnerStillRemovesIt) {
    const int id = Place(0, glm::vec3(0, 0, 0));
    On(1, [&] {
        Turret* copy = TurretOn(1, id);
        copy->TakeDamage(100.0f);
        copy->UpdateHealth(50.0f);
        EXPECT_FLOAT_EQ(copy->currentHealth, 0.0f);
    });
    ASSERT_TRUE(Until([&] { return GoneEverywhere(id); }, 1.0));

    const int late = JoinLate();
    EXPECT_EQ(W(late).FindObjectOfType<Turret>(), nullptr);
}

}  // namespace
}  // namespace turrets_test
