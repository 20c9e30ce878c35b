/*
 * Runs the start button and the enemy's interactable side against a real wave director in a room
 * of in-process devices. Each character gets its own button object, so the master's and the
 * guest's buttons can be checked apart. A press is a direct call to StartGameWaves inside the
 * pressing device's world, and its result is read from the directors after some frames. The room
 * must exist before a character is made.
 */
#include "WavesTestKit.h"

#include "items/IInteractable.h"
#include "player/interaction/InteractionKinds.h"
#include "player/locomotion/ThirdPersonControllerV2.h"

using namespace waves_test;

namespace {

// The character's side of the fight: its start button and the enemies it shoots.
class StartButtonTest : public WavesRoom {
protected:
    // A bare character owned by device i, made after the director so that it finds it at creation.
    ThirdPersonControllerV2* Character(int i, GameObject* button) {
        World::Scope scope(W(i));
        // The button pointer is captured by value and set while the template is built, so the
        // button object has to exist before this call.
        W(i).Templates().Register("Character", [button](GameObject& root) {
            root.AddComponent<NetworkView>();
            root.AddComponent<ThirdPersonControllerV2>()->startGameWaveButton = button;
        });
        GameObject* character = C(i).Instantiate("Character", glm::vec3(0));
        // A failed creation comes back as null, which the callers assert on before they use the
        // character.
        return character ? character->GetComponent<ThirdPersonControllerV2>() : nullptr;
    }
};

TEST_F(StartButtonTest, OnlyTheMasterSeesTheButtonAndItsPressStartsTheFirstWaveOnce) {
    Make(2);
    GameObject* masterButton = nullptr;
    GameObject* guestButton = nullptr;
    On(0, [&] { masterButton = W(0).CreateGameObject("StartButton"); });
    On(1, [&] { guestButton = W(1).CreateGameObject("StartButton"); });
    ThirdPersonControllerV2* master = Character(0, masterButton);
    ThirdPersonControllerV2* guest = Character(1, guestButton);
    ASSERT_NE(master, nullptr);
    ASSERT_NE(guest, nullptr);
    Step(3);
    EXPECT_TRUE(masterButton->activeSelf());
    EXPECT_FALSE(guestButton->activeSelf());

    On(1, [&] { guest->StartGameWaves(); });
    Step(3);
    // The master's director is the one to read here: a guest's press that got through would show
    // in its gameStarted.
    EXPECT_FALSE(Director(0)->gameStarted) << "a guest's press starts nothing";

    On(0, [&] { master->StartGameWaves(); });
    ASSERT_TRUE(Until([&] { return Director(0)->gameStarted && Director(1)->gameStarted; }));
    EXPECT_FALSE(C(0).CurrentRoom()->IsOpen());
    EXPECT_FALSE(C(0).CurrentRoom()->IsVisible());
    // Kept as the baseline for the second press: with 5 enemies per wave, a repeated start would
    // change this size.
    const size_t enemies = Director(0)->enemies.size();
    EXPECT_EQ(static_cast<int>(enemies), Director(0)->enemiesPerWave);
    Step(2);
    EXPECT_FALSE(masterButton->activeSelf()) << "hidden once the fight started";

    On(0, [&] { master->StartGameWaves(); });
    Step(3);
    EXPECT_EQ(Director(0)->enemies.size(), enemies) << "a second press starts nothing";
}

TEST_F(StartButtonTest, AnEnemyIsAnInteractableOfTheEnemyKind) {
    Make(1);
    StartWaves();
    EnemyAI* enemy = Director(0)->enemies.at(0).Get();
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->GetComponent<IInteractable>(), static_cast<IInteractable*>(enemy));
    EXPECT_TRUE(KindSet::Of(enemy->gameObject()).Has(InteractionKind::Enemy));
}

}  // namespace
