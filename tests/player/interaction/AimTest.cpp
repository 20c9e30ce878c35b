// The aim from the screen's centre: highlights within 3 units, the use button's target within 15,
// robots and NPCs, building mode, and the keys E and R.
#include "InteractionTestKit.h"
#include "platform/math/Quaternion.h"
#include "support/LogMatchers.h"

using namespace interaction_test;
using test_support::HasLogEntry;

namespace {

// Puts objects in front of a camera and checks which one is outlined and which one the use button
// or a key reaches. A test places something on or beside the aim line, lets the world step so that
// the aim is worked out again, and then reads Outlined and CurrentInteractable or acts through
// TryInteract(true) or PressKey. The outline and the target are checked separately throughout,
// because an object can be the target without being outlined.
class AimTest : public InteractionFixture {
protected:
    // Something usable of the marker's kind, close by: used through the button, never outlined.
    template <class M>
    void AimAtUsable() {
        GameObject* go = world.CreateGameObject("Robot or NPC");
        auto* use = go->AddComponent<UseCounter>();
        auto* item = go->AddComponent<Item1>();  // it has an outline, which must stay off
        go->AddComponent<M>();
        Solid(*go, glm::vec3(0, 2, 1.5f));
        Step(2);
        EXPECT_FALSE(item->outlineEffect->enabled());
        EXPECT_EQ(controller->CurrentInteractable(), use);
        controller->TryInteract(true);
        EXPECT_EQ(use->users, std::vector<std::string>{"Interaction"});
        // Both kinds are tried on the same spot, so the first object has to be gone before the
        // second one is aimed at.
        world.DestroyImmediate(go);
    }
};

TEST_F(AimTest, HighlightsWithinThreeUnitsAndUsesWithinFifteen) {
    struct Case {
        float distance;
        bool outlined;
    };
    // The two distances lie on either side of the outline's limit and well inside the reach for
    // use, so only the outline may differ between the passes.
    for (const Case c : {Case{2.9f, true}, Case{3.1f, false}}) {
        SCOPED_TRACE(c.distance);
        Item1* button = Ahead("byButton", c.distance);
        EXPECT_EQ(Outlined(*button), c.outlined);
        EXPECT_EQ(controller->CurrentInteractable(), button);
        controller->TryInteract(true);
        EXPECT_FALSE(button->gameObject().activeSelf());  // picked up into the hotbar
        Step();

        Item1* key = Ahead("byKey", c.distance);
        EXPECT_EQ(Outlined(*key), c.outlined);
        PressKey(KeyCode::E);
        EXPECT_FALSE(key->gameObject().activeSelf());
    }
    // Each pass picks up one "byButton" and one "byKey"; equal items stack, so two passes leave 2
    // in the first slot, 2 in the second and nothing in the third.
    EXPECT_THAT(items_test::Amounts(*hotbar), ::testing::ElementsAre(2, 2, 0));

    // Moved out of reach while outlined: nothing is hit, the outline goes and the button has no target.
    Item1* far = Ahead("far", 2.0f);
    ASSERT_TRUE(Outlined(*far));
    far->transform().SetPosition(glm::vec3(0, 2, 15.6f));  // its face at 15.5
    Step();
    EXPECT_FALSE(Outlined(*far));
    EXPECT_EQ(controller->CurrentInteractable(), nullptr);
    controller->TryInteract(true);
    EXPECT_TRUE(far->gameObject().activeSelf());
}

TEST_F(AimTest, LookingFromOneItemToAnotherMovesTheOutlineInOneFrame) {
    Item1* a = Ahead("a", 2.0f);
    Item1* b = Ahead("b", 2.0f, 1.0f);
    ASSERT_TRUE(Outlined(*a));
    // Turns the camera along the line from itself to b, which puts b instead of a under the centre
    // of the screen.
    cam->transform().SetRotation(LookRotation(b->transform().GetPosition() - cam->transform().GetPosition()));
    Step();
    EXPECT_FALSE(Outlined(*a));
    EXPECT_TRUE(Outlined(*b));
    // The remembered outline must change together with the visible one.
    EXPECT_EQ(controller->currentOutlineInteraction.Get(), b->outlineEffect.Get());
    EXPECT_EQ(controller->CurrentInteractable(), b);
}

TEST_F(AimTest, RobotsAndNpcsAreUsedButNeverOutlined) {
    AimAtUsable<Marker<InteractionKind::Robot>>();
    AimAtUsable<Marker<InteractionKind::Npc>>();
}

TEST_F(AimTest, NothingIsOutlinedWhileBuildingButTheButtonStillHasItsTarget) {
    auto* panel = world.CreateGameObject("HUD")->AddComponent<DescriptionPanel>();
    Item1* item = Ahead("stone", 2.0f);
    ASSERT_TRUE(Outlined(*item));
    // The item and the camera stay where they are, so a lost outline can only come from this flag.
    panel->building = true;
    Step();
    EXPECT_FALSE(Outlined(*item));
    controller->TryInteract(true);
    EXPECT_FALSE(item->gameObject().activeSelf());
}

TEST_F(AimTest, KeyENeverUsesAnEnemyButTheButtonDoesAndMiningPlaysItsState) {
    GameObject* enemy = world.CreateGameObject("Enemy");
    auto* shot = enemy->AddComponent<UseCounter>();
    enemy->AddComponent<Marker<InteractionKind::Enemy>>();
    // Two units is within every reach tested here, so key E cannot be refusing the enemy because
    // of its distance.
    Solid(*enemy, glm::vec3(0, 2, 2));
    Step();
    PressKey(KeyCode::E);
    EXPECT_TRUE(shot->users.empty());
    controller->TryInteract(true);
    EXPECT_EQ(shot->users.size(), 1u);
    // The rock goes to the same position, so the enemy must leave first or it would still be in
    // the way.
    world.DestroyImmediate(enemy);

    GameObject* rock = world.CreateGameObject("Rock");
    auto* mined = rock->AddComponent<UseCounter>();
    rock->AddComponent<Marker<InteractionKind::Resource>>();
    Solid(*rock, glm::vec3(0, 2, 2));
    Step();
    PressKey(KeyCode::E);
    EXPECT_EQ(mined->users.size(), 1u);
    EXPECT_EQ(StateOf(*animator), "RobotMine");
}

TEST_F(AimTest, KeyRNamesWhatIsAimedAt) {
    GameObject* box = world.CreateGameObject("GunBox");
    auto* area = box->AddComponent<ShopArea>();
    // Farther than the outline limit: key R works on things that are not highlighted.
    Solid(*box, glm::vec3(0, 2, 5));
    Step();
    PressKey(KeyCode::R);
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "hit: GunBox"));
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "Interacting box"));
    EXPECT_TRUE(area->calls.empty());  // no character here to name; see the character's tests
}

TEST_F(AimTest, WithoutAMainCameraTheAimReportsOnceAndFindsNothing) {
    Item1* item = Ahead("stone", 2.0f);
    ASSERT_TRUE(Outlined(*item));
    cam->gameObject().SetActive(false);
    Step(3);
    EXPECT_FALSE(Outlined(*item));
    // Three frames passed without a camera, yet there is a single error: the report is not
    // repeated each frame.
    EXPECT_EQ(log().Count(LogLevel::Error), 1u);
    cam->gameObject().SetActive(true);
    Step();
    EXPECT_TRUE(Outlined(*item));
}

}  // namespace
