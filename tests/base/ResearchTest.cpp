// Research: the queue of the tech tree, when it advances, what it uncovers at the crafting stations,
// the tiers that research buildings open and the three research seats.
#include "BuildingsTestKit.h"
#include "base/research/ResearchBuilding.h"
#include "base/research/TechTree.h"
#include "base/research/TechTreeButton.h"
#include "base/robot/AICharacters.h"
#include "items/crafting/Crafting.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Outline.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using namespace buildings_test;
using test_support::HasLogEntry;

namespace {

// The fixture wires one tech tree with its queue rows, seat labels and four nodes, and one player
// character. Tests queue nodes with Click and then step frames. The head of the queue gains time
// while canResearch is set, either by the test itself or by a lab in use. Labs, robots and
// crafting stations all act on this same tree, so the order in which a test opens, closes and
// steps them matters.
class ResearchTest : public test_support::WorldFixture {
protected:
    ResearchTest() {
        items_test::RegisterSlotTemplates(world);
        GameObject* treeObject = world.CreateGameObject("TechTree");
        // The tree stays inactive until its rows, labels, seats and nodes are wired, so that
        // activation finds every reference in place.
        treeObject->SetActive(false);
        treeObject->AddComponent<Canvas>();
        tree = treeObject->AddComponent<TechTree>();
        // Row objects are named from 1 while the array counts from 0: loadingBars[0] is "Row1".
        // The lines below index rows 0 to 2, so the queue length must not drop below three.
        for (size_t k = 0; k < TechTree::kQueueLength; ++k) {
            tree->loadingBars[k] =
                world.CreateGameObject("Row" + std::to_string(k + 1), &treeObject->transform());
        }
        tree->loadingBar1 = tree->loadingBars[0]->AddComponent<Image>();
        tree->loadingBar1Icon =
            world.CreateGameObject("Icon1", &tree->loadingBars[0]->transform())->AddComponent<Image>();
        // Rows two and three carry their icon on the row object itself, while the first row has a
        // bar image there and its icon on a child.
        tree->loadingBar2Icon = tree->loadingBars[1]->AddComponent<Image>();
        tree->loadingBar3Icon = tree->loadingBars[2]->AddComponent<Image>();
        tree->timeleft1 =
            world.CreateGameObject("Time1", &tree->loadingBars[0]->transform())->AddComponent<Text>();
        tree->timeleft2 =
            world.CreateGameObject("Time2", &tree->loadingBars[1]->transform())->AddComponent<Text>();
        tree->timeleft3 =
            world.CreateGameObject("Time3", &tree->loadingBars[2]->transform())->AddComponent<Text>();
        for (int i = 0; i < TechTree::kSeats; ++i) {
            tree->assignedTexts[static_cast<size_t>(i)] =
                world.CreateGameObject("Seat" + std::to_string(i), &treeObject->transform())
                    ->AddComponent<Text>();
        }
        // Nodes: sword -> shield, and bow on its own.
        shield = Node("shield");
        // The successor is passed as a pointer, so shield has to exist before sword.
        sword = Node("sword", shield);
        bow = Node("bow");
        axe = Node("axe");
        treeObject->SetActive(true);
        player = MakeCharacter(world);
        Step();
    }

    // Builds a node the way the tree expects it: an image, a cover as first child, and the item,
    // successor and time set before activation. The default of one second keeps the tests short.
    TechTreeButton* Node(const std::string& id, TechTreeButton* next = nullptr, float seconds = 1.0f,
                         bool researched = false) {
        GameObject* go = world.CreateGameObject(id + "Node", &tree->transform());
        // Kept inactive while the fields are filled, because the node takes its techID and sprite
        // from myItem and reacts to isResearched by itself.
        go->SetActive(false);
        go->AddComponent<Image>();
        // The cover must remain the first child: Covered reads child 0.
        world.CreateGameObject("Cover", &go->transform());
        auto* node = go->AddComponent<TechTreeButton>();
        node->myItem = items_test::MakeItem(world, id);
        node->nextToUnlock = next;
        node->timeToUnlock = seconds;
        node->isResearched = researched;
        go->SetActive(true);
        tree->techTreeBranches.emplace_back(node);
        return node;
    }
    // Calls the handler directly, with no hit test on the screen. Whether a node can be reached by
    // the pointer is therefore checked separately, through slot->raycastTarget.
    void Click(TechTreeButton& node) {
        PointerEvent click;
        click.pressed = &node.gameObject();
        node.OnPointerClick(click);
    }
    bool Covered(const TechTreeButton& node) {
        return node.transform().GetChild(0)->gameObject().activeSelf();
    }

    // A research building with the given level, its menus and two chairs.
    ResearchBuilding* Lab(const std::string& name, int level) {
        // The building is completed while inactive, since its level reaches the tree without any
        // further call: a test can read upgradeLevel as soon as Lab returns.
        GameObject* root = world.CreateGameObject(name);
        root->SetActive(false);
        BuildForge(*root, name, false);
        auto* lab = root->AddComponent<ResearchBuilding>();
        auto* building = root->GetComponent<Building>();
        // Both menus come from the Building that BuildForge set up, so this has to follow that
        // call.
        lab->otherMenu = building->nonUpgradeMenus[0];
        lab->upgradeMenu = building->upgradeMenu;
        lab->levelToUnlock = level;
        for (int i = 0; i < 2; ++i)
            lab->robotsInChairs.emplace_back(
                world.CreateGameObject("Chair" + std::to_string(i), &root->transform()));
        world.CreateGameObject("Model", &root->transform())->AddComponent<Outline>();
        root->SetActive(true);
        Step();
        return lab;
    }
    // A robot that follows the player, as the robot's own assign button leaves it.
    AICharacters* Robot(const std::string& name) {
        GameObject* go = world.CreateGameObject(name);
        // Without gravity the robot does not fall while frames are stepped, and its position can
        // be compared exactly.
        go->AddComponent<Rigidbody>()->SetUseGravity(false);
        auto* robot = go->AddComponent<AICharacters>();
        robot->target = &player.root->transform();
        robot->robotAction = AICharacters::RobotAction::follow;
        // A second call replaces the player's assigned robot. The seat test uses this to have
        // another robot at hand while the first one sits.
        player.interaction->assignedRobot = robot;
        return robot;
    }
    // The player uses the lab and its tree with the seats shows.
    void OpenForPlayer(ResearchBuilding& lab) {
        // The building is handed the object with the interaction component, not the character's
        // root.
        lab.GetComponent<Building>()->Interact(player.interaction->gameObject());
        Step();
    }

    TechTree* tree = nullptr;
    TechTreeButton* sword = nullptr;
    TechTreeButton* shield = nullptr;
    TechTreeButton* bow = nullptr;
    TechTreeButton* axe = nullptr;
    Character player;
};

TEST_F(ResearchTest, TheQueueHoldsThreeNodesAndQueueingOpensTheSuccessor) {
    EXPECT_FALSE(tree->canvas->enabled());
    // The successor starts out of the pointer's reach. Queueing its predecessor is enough to open
    // it; the research need not have finished.
    EXPECT_FALSE(shield->slot->raycastTarget);
    EXPECT_EQ(sword->techID, "sword");
    EXPECT_EQ(sword->slot->sprite, sword->myItem->icon);

    Click(*sword);
    EXPECT_TRUE(shield->slot->raycastTarget);
    Click(*sword);  // already queued
    Click(*shield);
    Click(*bow);
    Click(*axe);
    // The repeated sword and the fourth node, axe, leave no entry, so the order is sword, shield,
    // bow.
    ASSERT_EQ(tree->queueToUnlock.size(), 3u);
    EXPECT_EQ(tree->queueToUnlock[2].Get(), bow);
    // The click is logged even though the full queue did not take the node.
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "Clicked button: axeNode"));
    EXPECT_TRUE(tree->loadingBars[2]->activeSelf());
    EXPECT_EQ(tree->loadingBar3Icon->sprite, bow->myItem->icon);
    // A waiting node shows its plain research time, here 1 second without decimals.
    EXPECT_EQ(tree->timeleft2->text, "1");

    tree->canResearch = true;  // as an open research building sets it
    // At 64 frames a second the sword passes its 1 second on frame 65. The few frames left go to
    // the shield, which needs a full second of its own and so stays covered.
    StepSeconds(1.1);
    EXPECT_TRUE(sword->isResearched);
    EXPECT_FALSE(Covered(*sword));
    EXPECT_TRUE(Covered(*shield));
    ASSERT_EQ(tree->queueToUnlock.size(), 2u);
    EXPECT_EQ(tree->queueToUnlock[0].Get(), shield);
    EXPECT_FLOAT_EQ(bow->timer, 0.0f);  // only the head advanced
    // With two entries left the third row has nothing to show.
    EXPECT_FALSE(tree->loadingBars[2]->activeSelf());
    // The finished sword freed a place, so the node refused earlier now gets in.
    Click(*axe);
    EXPECT_EQ(tree->queueToUnlock.size(), 3u);
    Click(*sword);  // researched
    EXPECT_EQ(tree->queueToUnlock.size(), 3u);
}

TEST_F(ResearchTest, ANodeAuthoredAsResearchedIsUncoveredAndOpensItsSuccessor) {
    TechTreeButton* plate = Node("plate");
    // The researched flag is set before activation, so the node uncovers itself and opens plate
    // with no click and no frame stepped.
    TechTreeButton* helmet = Node("helmet", plate, 1.0f, true);
    EXPECT_FALSE(Covered(*helmet));
    EXPECT_TRUE(plate->slot->raycastTarget);
    // The answer is true just for an item whose node still awaits research. A researched item and
    // one without a node both give false, which is what lets stations offer them.
    EXPECT_FALSE(tree->IsItemInTechTree("helmet"));
    EXPECT_TRUE(tree->IsItemInTechTree("plate"));
    EXPECT_FALSE(tree->IsItemInTechTree("rope"));  // no node
}

TEST_F(ResearchTest, TheHeadFinishesOnlyOnceItsTimeExceedsTheResearchTime) {
    TechTreeButton* slow = Node("slow", nullptr, 5.0f);
    Click(*slow);
    tree->canResearch = true;
    // 5 s are 320 frames of 1/64 s, which add up without rounding error. The comparison is strict,
    // so a timer of exactly 5.0 does not finish, and the next frame, at 5.015625, does.
    StepSeconds(5.0);  // exactly 5 s at a binary-exact frame time
    EXPECT_FLOAT_EQ(slow->timer, 5.0f);
    EXPECT_FALSE(slow->isResearched);
    // Before the last frame 319 frames had passed, leaving 5 - 319/64 = 0.015625 s, shown with two
    // decimals as 0.02.
    EXPECT_EQ(tree->timeleft1->text, "0.02");  // the head's label, written before the last frame
    Step();
    EXPECT_TRUE(slow->isResearched);
    EXPECT_TRUE(tree->queueToUnlock.empty());
}

TEST_F(ResearchTest, TheHeadAdvancesOnlyWhileTheTreeIsOpenOrARobotIsSeated) {
    ResearchBuilding* lab = Lab("Lab", 0);
    auto* building = lab->GetComponent<Building>();
    Click(*sword);
    // Nobody uses the lab yet, so a queued node gains no time and its label keeps the undecorated
    // "1".
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(sword->timer, 0.0f);
    EXPECT_EQ(tree->timeleft1->text, "1");

    building->Interact(player.interaction->gameObject());
    Step(2);
    EXPECT_TRUE(tree->canvas->enabled());
    EXPECT_TRUE(tree->canResearch);
    EXPECT_GT(sword->timer, 0.0f);
    // After one frame, for example, 1 - 1/64 = 0.984 is shown as "0.98", four characters, unlike
    // the single "1" of a waiting node.
    EXPECT_EQ(tree->timeleft1->text.size(), 4u);  // two decimals while advancing

    lab->Upgrade();  // the upgrade menu hides the tree and stops research
    Step();
    // The baseline is taken one frame after the menu change, so that an advance still made in that
    // frame does not count against the stop.
    const float stopped = sword->timer;
    Step(3);
    EXPECT_FALSE(tree->canvas->enabled());
    EXPECT_FALSE(tree->canResearch);
    EXPECT_FLOAT_EQ(sword->timer, stopped);
    // Leaving the upgrade menu and closing the building without a frame between them must not
    // restart research.
    lab->GoBack();
    building->CloseInventory();
    Step(3);
    EXPECT_FLOAT_EQ(sword->timer, stopped);

    // A robot seated at the open building researches once the tree is closed.
    Robot("Robot");
    OpenForPlayer(*lab);
    // The robot is seated while the building is open, because the seat goes to the lab in use. It
    // is the seated robot that keeps research going after the close.
    tree->Assign(1);
    building->CloseInventory();
    Step();
    // Read after the closing frame, so that the growth below comes from the robot and not from the
    // tree having been open.
    const float closed = sword->timer;
    Step(3);
    EXPECT_FALSE(tree->canvas->enabled());
    EXPECT_GT(sword->timer, closed);
}

// Both labs act on the one tree, so an idle lab could clear canResearch each frame. Using first
// one and then the other covers both update orders.
TEST_F(ResearchTest, AnIdleResearchBuildingDoesNotStopTheOneInUse) {
    ResearchBuilding* first = Lab("Lab", 0);
    ResearchBuilding* second = Lab("Annex", 0);
    Click(*sword);
    for (ResearchBuilding* lab : {first, second}) {
        SCOPED_TRACE(lab->gameObject().GetName());
        auto* building = lab->GetComponent<Building>();
        building->Interact(player.interaction->gameObject());
        // The timer carries over from the first pass, so each pass needs its own baseline. Both
        // passes take six frames together, far below the sword's one second, so it stays at the
        // head.
        const float before = sword->timer;
        Step(2);
        EXPECT_TRUE(tree->canvas->enabled());
        EXPECT_GT(sword->timer, before);
        building->CloseInventory();
        Step();
        EXPECT_FALSE(tree->canvas->enabled());
    }
}

TEST_F(ResearchTest, CraftingStationsOfferOnlyResearchedItemsAndOneResearchCenter) {
    Item1* center = items_test::MakeItem(world, "center");
    Item1* plank = items_test::MakeItem(world, "plank");
    tree->builtResearchCenter = center;
    GameObject* bench = world.CreateGameObject("Workbench");
    // The station is activated last because it builds and filters its slots from items and
    // itemSlotsParent at that moment.
    bench->SetActive(false);
    auto* station = bench->AddComponent<Crafting>();
    station->inventorySlotGO = "InventorySlot";
    station->items = {sword->myItem, center, plank};
    station->itemSlotsParent = &world.CreateGameObject("List", &bench->transform())->transform();
    bench->SetActive(true);  // a new station asks the tree at once
    // Gives the visibility of the slots in the order of station->items: sword, center, plank.
    auto shown = [&] {
        std::vector<bool> result;
        for (const auto& slot : station->itemSlots) result.push_back(slot->gameObject().activeSelf());
        return result;
    };
    // The sword awaits research and is hidden. The center has not been built yet, and the plank
    // has no node, so both are offered.
    EXPECT_THAT(shown(), ::testing::ElementsAre(false, true, true));

    // Building anything other than the center leaves the offer as it was.
    tree->CheckResearchCenterCreated(*plank);
    EXPECT_THAT(shown(), ::testing::ElementsAre(false, true, true));
    tree->CheckResearchCenterCreated(*center);
    EXPECT_FALSE(tree->canBuildResearchCenter);
    // The stations are filtered again inside the call: no frame is stepped before this check.
    EXPECT_THAT(shown(), ::testing::ElementsAre(false, false, true));

    Click(*sword);
    tree->canResearch = true;
    StepSeconds(1.1);
    // Finishing the research refreshes the station without a key press, and the center stays
    // hidden.
    EXPECT_THAT(shown(), ::testing::ElementsAre(true, false, true));
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "Workbench"));

    // Hiding a permitted slot by hand makes the refilter visible; otherwise the list would look
    // the same before and after the key.
    station->itemSlots[2]->gameObject().SetActive(false);  // key H filters again
    world.GetService<Input>().PressKey(KeyCode::H);
    // The key takes effect during a frame, so one must pass before the check.
    Step();
    EXPECT_THAT(shown(), ::testing::ElementsAre(true, false, true));
}

TEST_F(ResearchTest, AStationClosedWhileResearchFinishedShowsTheRecipeWhenOpenedAgain) {
    GameObject* bench = world.CreateGameObject("Workbench");
    bench->SetActive(false);
    auto* station = bench->AddComponent<Crafting>();
    station->inventorySlotGO = "InventorySlot";
    station->items = {sword->myItem};
    station->itemSlotsParent = &world.CreateGameObject("List", &bench->transform())->transform();
    bench->SetActive(true);
    // The reference is held across closing and reopening, so the test also relies on the station
    // keeping its slot objects.
    GameObject& swordSlot = station->itemSlots[0]->gameObject();
    EXPECT_FALSE(swordSlot.activeSelf());

    bench->SetActive(false);  // the player closed it
    Click(*sword);
    tree->canResearch = true;
    StepSeconds(1.1);
    // If the research were unfinished, a hidden slot would be correct and the check below would
    // mislead, so the test ends here in that case.
    ASSERT_TRUE(sword->isResearched);
    bench->SetActive(true);
    EXPECT_TRUE(swordSlot.activeSelf()) << "without pressing H";
}

TEST_F(ResearchTest, ResearchBuildingsUncoverTiersUpToTheHighestLevel) {
    std::vector<GameObject*> covers;
    for (int tier = 1; tier <= 3; ++tier) {
        GameObject* cover = world.CreateGameObject("Tier" + std::to_string(tier));
        covers.push_back(cover);
        (tier == 1   ? tree->level1Covers
         : tier == 2 ? tree->level2Covers
                     : tree->level3Covers)
            .emplace_back(cover);
    }
    // A level 2 lab removes the covers of tiers 1 and 2 and leaves tier 3 covered.
    Lab("Lab", 2);
    EXPECT_EQ(tree->upgradeLevel, 2);
    EXPECT_FALSE(covers[0]->activeSelf());
    EXPECT_FALSE(covers[1]->activeSelf());
    EXPECT_TRUE(covers[2]->activeSelf());
    // Covered again by hand, so that any new uncovering by the lower lab would show. Level 1 is
    // below the current 2, so the tree keeps both its level and this cover.
    covers[0]->SetActive(true);
    Lab("Hut", 1);
    EXPECT_EQ(tree->upgradeLevel, 2);
    EXPECT_TRUE(covers[0]->activeSelf());
}

TEST_F(ResearchTest, ASeatTakesThePlayersRobotAndItsButtonFreesIt) {
    ResearchBuilding* lab = Lab("Lab", 0);
    // A position away from the origin shows that the seat is relative to the lab: (10, 0, 4) plus
    // (-1.5, 0, 1.5) gives the (8.5, 0, 5.5) expected below.
    lab->transform().SetPosition(glm::vec3(10.0f, 0.0f, 4.0f));
    tree->Assign(0);  // no robot: nothing
    EXPECT_FALSE(tree->isAssigned[0]);

    AICharacters* robot = Robot("Robot");
    OpenForPlayer(*lab);
    tree->Assign(0);
    EXPECT_TRUE(tree->isAssigned[0]);
    EXPECT_EQ(robot->target.Get(), &lab->transform());
    EXPECT_EQ(robot->robotAction, AICharacters::RobotAction::stop);
    EXPECT_EQ(robot->transform().GetPosition(), glm::vec3(8.5f, 0.0f, 5.5f));
    EXPECT_FALSE(robot->gameObject().activeSelf());
    EXPECT_EQ(tree->assignedTexts[0]->text, "Lab");
    EXPECT_FALSE(player.interaction->assignedRobot);
    // The chairs follow the number of taken seats during a frame, not inside Assign. One seat
    // taken shows one chair robot.
    Step();
    EXPECT_TRUE(lab->robotsInChairs[0]->activeSelf());
    EXPECT_FALSE(lab->robotsInChairs[1]->activeSelf());

    AICharacters* other = Robot("Other");  // a taken seat is freed even with another robot at hand
    tree->Assign(0);
    EXPECT_FALSE(tree->isAssigned[0]);
    EXPECT_EQ(tree->assignedTexts[0]->text, "Assign");
    // Freeing the seat brings back the robot that sat there, and the player's current robot stays
    // his.
    EXPECT_TRUE(robot->gameObject().activeSelf());
    EXPECT_EQ(player.interaction->assignedRobot.Get(), other);
    Step();
    EXPECT_FALSE(lab->robotsInChairs[0]->activeSelf());

    // The seats are 0 to 2, so 3 is the first index out of range. It is reported as an error and
    // changes nothing checked here.
    tree->Assign(3);
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Error, "There is no research seat 3."));
}

TEST_F(ResearchTest, ASecondTreeRemovesItself) {
    // Held as a Ref because the object is destroyed during the step; the Ref then tests false,
    // where a raw pointer would dangle.
    Ref<GameObject> copy = world.CreateGameObject("SecondTree");
    copy->AddComponent<TechTree>();
    Step();
    EXPECT_FALSE(copy);
    EXPECT_EQ(TechTree::Instance(), tree);
}

}  // namespace
