// Placed buildings: using one opens its canvas and blocks the player; Escape or the close button
// leaves it, and its menus switch between the normal and the upgrade view.
#include "BuildingsTestKit.h"
#include "items/hotbar/GlobalItemDescription.h"
#include "platform/input/Input.h"
#include "support/WorldFixture.h"

using namespace platform;
using namespace buildings_test;

namespace {

// Sets up the three parties the tests need: the item panel in a HUD, a character and a building
// called "hut" without an upgrade station. The closing step lets their components start before a
// test uses them.
class BuildingsTest : public test_support::WorldFixture {
protected:
    BuildingsTest() {
        items_test::RegisterSlotTemplates(world);
        GameObject* hud = world.CreateGameObject("HUD");
        // The HUD, like the hut below, is filled while inactive and switched on afterwards, so its
        // components wake with their references already set.
        hud->SetActive(false);
        panel = hud->AddComponent<GlobalItemDescription>();
        panel->parent = world.CreateGameObject("Description", &hud->transform());
        hud->SetActive(true);
        player = MakeCharacter(world);
        GameObject* root = world.CreateGameObject("Hut");
        root->SetActive(false);
        BuildForge(*root, "hut", false);
        root->SetActive(true);
        hut = root->GetComponent<Building>();
        Step();
    }

    GameObject& Canvas() { return *hut->inventoryCanvas; }
    // BuildForge registers exactly one normal menu, so index 0 is the main menu.
    GameObject& MainMenu() { return *hut->nonUpgradeMenus[0]; }
    GameObject& UpgradeMenu() { return *hut->upgradeMenu; }
    void PressEscape() {
        // The press is noticed by components only when a frame runs, so the step belongs to it.
        world.GetService<Input>().PressKey(KeyCode::Escape);
        Step();
    }

    GlobalItemDescription* panel = nullptr;
    Character player;
    Building* hut = nullptr;
};

TEST_F(BuildingsTest, UsingABuildingOpensItsCanvasInTheNormalViewAndBlocksThePlayer) {
    // The building is handed the child that carries the interaction component, yet the movement on
    // the character's root has to stop as well; both flags are checked below.
    hut->Interact(player.interaction->gameObject());
    EXPECT_TRUE(hut->interacting);
    EXPECT_EQ(hut->interactingPlayer.Get(), &player.interaction->transform());
    EXPECT_TRUE(Canvas().activeSelf());
    EXPECT_TRUE(MainMenu().activeSelf());
    EXPECT_FALSE(UpgradeMenu().activeSelf());
    EXPECT_FALSE(player.interaction->canMove);
    EXPECT_FALSE(player.movement->canMove);

    hut->Upgrade();
    EXPECT_FALSE(MainMenu().activeSelf());
    EXPECT_TRUE(UpgradeMenu().activeSelf());
    hut->GoBack();
    EXPECT_TRUE(MainMenu().activeSelf());
    EXPECT_FALSE(UpgradeMenu().activeSelf());

    // Left in the upgrade view, the next opening starts in the normal view again.
    hut->Upgrade();
    hut->CloseInventory();
    hut->Interact(player.interaction->gameObject());
    EXPECT_TRUE(MainMenu().activeSelf());
    EXPECT_FALSE(UpgradeMenu().activeSelf());
}

TEST_F(BuildingsTest, EscapeAndTheCloseButtonLeaveTheBuildingButOnlyTheButtonHidesTheItemPanel) {
    struct Case {
        const char* what;
        bool withButton;
        bool panelShownAfter;
    };
    const Case cases[] = {{"Escape", false, true}, {"close button", true, false}};
    // Both rounds use the same building, so the second also shows that one left by Escape can be
    // opened again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hut->Interact(player.interaction->gameObject());
        // Shown after the building was opened, so its state at the end of the round tells what
        // leaving did to it, whatever opening does.
        panel->parent->SetActive(true);
        if (c.withButton) {
            hut->CloseInventory();
        } else {
            PressEscape();
        }
        EXPECT_FALSE(hut->interacting);
        EXPECT_FALSE(hut->interactingPlayer);
        EXPECT_FALSE(Canvas().activeSelf());
        // Leaving switches off the menus themselves as well as the canvas around them; the next
        // Interact has to show the main menu again.
        EXPECT_FALSE(MainMenu().activeSelf());
        EXPECT_FALSE(UpgradeMenu().activeSelf());
        EXPECT_TRUE(player.interaction->canMove);
        EXPECT_TRUE(player.movement->canMove);
        EXPECT_EQ(panel->parent->activeSelf(), c.panelShownAfter);
    }
}

TEST_F(BuildingsTest, EscapeDoesNothingToABuildingNotInUse) {
    // The canvas is switched on by hand and Interact is never called, so the building is not in
    // use. If Escape closed any visible canvas, the checks below would fail.
    Canvas().SetActive(true);  // shown by something else
    MainMenu().SetActive(true);
    PressEscape();
    EXPECT_TRUE(Canvas().activeSelf());
    EXPECT_TRUE(MainMenu().activeSelf());
}

TEST_F(BuildingsTest, ABuildingWithoutAnUpgradeMenuShowsOnlyItsMenus) {
    // Destroyed at once instead of at the end of a frame, so the building's reference is already
    // empty when Interact runs. The opening, both view changes and the closing must all cope with
    // that.
    world.DestroyImmediate(hut->upgradeMenu.Get());
    hut->Interact(player.interaction->gameObject());
    EXPECT_TRUE(MainMenu().activeSelf());
    hut->Upgrade();
    EXPECT_FALSE(MainMenu().activeSelf());
    hut->GoBack();
    hut->CloseInventory();
    EXPECT_FALSE(Canvas().activeSelf());
}

}  // namespace
