// The hand slot's gun test, the menu keys and buttons, and the start step's buttons.
#include "InteractionTestKit.h"
#include "identity/store/IAPsTracker.h"
#include "support/LogMatchers.h"

using namespace interaction_test;
using test_support::HasLogEntry;

namespace {

// Checks, on a single controller without a network, when the player counts as armed, what a shot
// does without a visible gun, and how menus, boost buttons and the robot mode behave. Most tests
// first put flags and objects into the state opposite to the expected one, so that a check cannot
// pass merely because nothing happened. Where the start step or a timer matters, the world has to
// be stepped between the setup and the check.
class EquipmentTest : public InteractionFixture {};

TEST_F(EquipmentTest, OnlyAGunToolInTheHandSlotCountsAsAGun) {
    struct Case {
        const char* name;
        Item1* (*make)(World&);
        bool gun;
    };
    const Case cases[] = {
        {"empty", nullptr, false},
        {"pickaxe", [](World& w) { return MakeTool(w, "pickaxe", ToolStats::ToolType::pickaxe); }, false},
        {"no tool stats", [](World& w) { return items_test::MakeItem(w, "stone"); }, false},
        {"gun", [](World& w) { return MakeTool(w, "rifle", ToolStats::ToolType::gun); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes out the previous case's item; a null make then leaves the slot empty.
        hand->slots[0]->Clear();
        if (c.make) hand->slots[0]->AddUnits(*c.make(world), 1);
        // Starts from the wrong value, so the check below proves that HasGun writes the animator's
        // flag as well as returning the answer.
        animator->SetBool("hasGun", !c.gun);
        EXPECT_EQ(controller->HasGun(), c.gun);
        EXPECT_EQ(animator->GetBool("hasGun"), c.gun);
    }
    // The hotbar's gun answers without looking at the hand slot or the animator.
    hand->slots[0]->Clear();
    animator->SetBool("hasGun", false);
    controller->hasGunWindows = true;
    EXPECT_TRUE(controller->HasGun());
    // Still false: with the hotbar flag set, HasGun returns before it touches the animator.
    EXPECT_FALSE(animator->GetBool("hasGun"));

    // No equipment inventory at all: no gun, nothing undefined.
    controller->hasGunWindows = false;
    controller->otherInventory = nullptr;
    EXPECT_FALSE(controller->HasGun());
}

TEST_F(EquipmentTest, WithoutAGunOrWithoutAShownModelAShotDoesNothing) {
    controller->TryInteract(false);
    EXPECT_FALSE(controller->isShooting);

    // A gun is held, but its model is gone or hidden.
    GameObject* hidden = world.CreateGameObject("Model");
    // The search for a model has to get past both a null entry and one that is switched off.
    controller->gunsInHandle = {nullptr, hidden->AddComponent<GunID>()};
    hidden->SetActive(false);
    controller->hasGunWindows = true;
    controller->TryInteract(false);
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "NO GUN ID FOUND"));
    // The shooting pose starts even though no model was found to fire from.
    EXPECT_TRUE(animator->GetBool("isShooting"));

    // The pose ends 0.3 s after the shot.
    StepSeconds(0.25);
    EXPECT_TRUE(controller->isShooting);
    // 0.25 s was still within the pose; with this 0.1 s the total is 0.35 s, past its end.
    StepSeconds(0.1);
    EXPECT_FALSE(controller->isShooting);
    EXPECT_FALSE(animator->GetBool("isShooting"));
}

TEST_F(EquipmentTest, MenuKeysAndButtons) {
    GameObject* crafting = world.CreateGameObject("Crafting");
    GameObject* controls = world.CreateGameObject("MobileUI");
    auto* panel = world.CreateGameObject("HUD")->AddComponent<DescriptionPanel>();
    // Both start hidden, so each later change is the work of a key or a button.
    crafting->SetActive(false);
    controls->SetActive(false);
    controller->personalCrafting = crafting;
    controller->mobileUI = controls;
    EXPECT_FALSE(ui->activeSelf());  // hidden by the start step

    PressKey(KeyCode::P);
    EXPECT_TRUE(crafting->activeSelf());
    EXPECT_FALSE(controller->canMove);
    PressKey(KeyCode::Escape);
    EXPECT_FALSE(crafting->activeSelf());
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_TRUE(controller->canMove);

    PressKey(KeyCode::B);
    EXPECT_TRUE(ui->activeSelf());
    // The same key closes what it opened.
    PressKey(KeyCode::B);
    EXPECT_FALSE(ui->activeSelf());
    PressKey(KeyCode::Space);
    EXPECT_TRUE(animator->GetBool("Jump"));

    // Escape has just shown the controls; hiding them again makes CloseCraftingMenu prove that it
    // shows them itself.
    controls->SetActive(false);
    controller->OpenCraftingMenu();
    EXPECT_TRUE(crafting->activeSelf());
    EXPECT_FALSE(controller->canMove);
    controller->CloseCraftingMenu();
    EXPECT_FALSE(crafting->activeSelf());
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_TRUE(controller->canMove);
    // Counted over the whole test, in which the crafting menu was closed twice, once by Escape and
    // once by the button's method.
    EXPECT_EQ(panel->hides, 1);
}

TEST_F(EquipmentTest, TheStartStepHidesBoostButtonsWithNothingToSpendAndWarnsOfAMissingBuildingMenu) {
    auto* tracker = world.CreateGameObject("IAPs")->AddComponent<IAPsTracker>();
    tracker->boost1amount = 1;
    GameObject* other = world.CreateGameObject("Other player");
    // A second controller is needed because the fixture's own has already been through its start
    // step; this one gets its buttons before its first frame.
    auto* second = other->AddComponent<TestCharacterController>();
    GameObject* sword = world.CreateGameObject("Sword");
    GameObject* shield = world.CreateGameObject("Shield");
    second->useSwordButton = sword;
    second->useShieldButton = shield;
    Step();
    EXPECT_TRUE(sword->activeSelf());
    // Only the first boost was given an amount, so the shield has nothing to spend.
    EXPECT_FALSE(shield->activeSelf());
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Warning,
                                   "Building UI is null. You might want to add the reference to it"));

    // With no tracker on the device, pressing a button only hides it.
    world.DestroyImmediate(&tracker->gameObject());
    second->UseSword();
    EXPECT_FALSE(sword->activeSelf());
}

TEST_F(EquipmentTest, ARobotOnlyKeepsItsPlaceAndPullsItsDrops) {
    // The items below are placed where a player would outline, use or pick them up; a robot must
    // leave them alone.
    controller->isAI = true;
    Item1* ahead = items_test::MakeItem(world, "ahead");
    ahead->transform().SetPosition(glm::vec3(0, 2, 2));
    ahead->gameObject().AddComponent<BoxCollider>(glm::vec3(0.2f));
    Item1* touching = items_test::MakeItem(world, "touching");
    touching->transform().SetPosition(glm::vec3(0, 2, 0));
    touching->gameObject().AddComponent<BoxCollider>(glm::vec3(1.0f))->SetIsTrigger(true);
    GameObject* drop = world.CreateGameObject("Drop");
    drop->transform().SetPosition(glm::vec3(5, 2, 0));
    controller->flyToMeItems.emplace_back(&drop->transform());
    // Moved off its place on purpose, so that the controller has to put itself back at defaultPos.
    controller->transform().SetLocalPosition(glm::vec3(1, 1, 1));

    PressKey(KeyCode::E);
    EXPECT_FALSE(Outlined(*ahead));
    EXPECT_TRUE(ahead->gameObject().activeSelf());
    EXPECT_TRUE(touching->gameObject().activeSelf());
    controller->hasGunWindows = true;  // even holding a gun, a robot does not shoot
    controller->TryInteract(false);
    EXPECT_FALSE(controller->isShooting);
    EXPECT_EQ(controller->transform().GetLocalPosition(), controller->defaultPos);
    // The pull toward the controller is the one item behaviour that stays on for a robot.
    EXPECT_LT(drop->transform().GetPosition().x, 5.0f);
}

TEST_F(EquipmentTest, RemovingCollidersTakesEveryDescendantsButNotTheParents) {
    GameObject* root = world.CreateGameObject("Placed");
    root->AddComponent<BoxCollider>();
    GameObject* a = world.CreateGameObject("A", &root->transform());
    a->AddComponent<BoxCollider>();
    // Two colliders on one object: finding none afterwards shows that removal does not stop at the
    // first.
    a->AddComponent<SphereCollider>();
    GameObject* b = world.CreateGameObject("B", &a->transform());
    b->AddComponent<SphereCollider>();
    controller->RemoveCollidersRecursively(root->transform());
    // The result is read a frame later, which leaves room for components that are only destroyed
    // at the end of a frame.
    Step();
    EXPECT_NE(root->GetComponent<Collider>(), nullptr);
    EXPECT_EQ(a->GetComponent<Collider>(), nullptr);
    EXPECT_EQ(b->GetComponent<Collider>(), nullptr);
}

}  // namespace
