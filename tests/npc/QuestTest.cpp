/*
 * Tests how NPCQuest opens and closes its two windows and holds the player still meanwhile, how it
 * lists the needed items and compares them with the received ones, and when it listens to a global
 * event. The result of the comparison is read from the log, so the log is cleared between checks.
 * The fixture builds the windows, an inventory of three slots in each, and a character whose
 * interaction object is a child linked to the movement controller.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "items/ItemTestKit.h"
#include "items/mining/GlobalResourcesMined.h"
#include "npc/quest/NPCQuest.h"
#include "platform/input/Input.h"
#include "player/interaction/TestCharacterController.h"
#include "player/locomotion/ThirdPersonControllerV2.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::HasLogEntry;

namespace {

// Both texts have to follow the wording that NPCQuest logs, since the checks look for them as log
// entries.
constexpr const char* kMissing = "Not all objects in list1 exist in list2";
constexpr const char* kComplete = "All objects in list1 exist in list2";

class QuestTest : public test_support::WorldFixture {
protected:
    QuestTest() {
        items_test::RegisterSlotTemplates(world);
        GameObject* canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
        robotWindow = world.CreateGameObject("QuestNeeds", &canvas->transform());
        otherWindow = world.CreateGameObject("QuestGive", &canvas->transform());
        // Both windows start hidden, so finding them active later proves that Interact opened
        // them.
        robotWindow->SetActive(false);
        otherWindow->SetActive(false);

        GameObject* npc = world.CreateGameObject("QuestGiver");
        quest = npc->AddComponent<NPCQuest>();
        quest->robotUI = robotWindow;
        quest->otherUI = otherWindow;
        quest->inventoryItemsNeeded = items_test::MakeInventory(world, &robotWindow->transform(), 3, "Needed");
        quest->inventoryItemsReceived = items_test::MakeInventory(world, &otherWindow->transform(), 3, "Received");

        GameObject* character = world.CreateGameObject("Character");
        movement = character->AddComponent<ThirdPersonControllerV2>();
        GameObject* hands = world.CreateGameObject("Interaction", &character->transform());
        interaction = hands->AddComponent<TestCharacterController>();
        // Movement sits on the character and interaction on its child. This link joins the two,
        // and the tests expect canMove to change on both.
        interaction->mainController = movement;
    }

    // Tests call this before the first step and look at the listing after it. The item is returned
    // so that its amount can still be changed.
    Item1* Needed(const std::string& id) {
        Item1* item = items_test::MakeItem(world, id);
        quest->itemsNeededQuest.emplace_back(item);
        return item;
    }

    GameObject* robotWindow = nullptr;
    GameObject* otherWindow = nullptr;
    NPCQuest* quest = nullptr;
    ThirdPersonControllerV2* movement = nullptr;
    TestCharacterController* interaction = nullptr;
};

TEST_F(QuestTest, UsingTheGiverOpensBothWindowsAndEscapeGivesTheMovementBack) {
    Step();
    // The quest is given the child object with the interaction component, so interactingPlayer is
    // that child's transform and not the character's.
    quest->Interact(interaction->gameObject());
    EXPECT_TRUE(robotWindow->activeSelf());
    EXPECT_TRUE(otherWindow->activeSelf());
    EXPECT_TRUE(quest->isInteracting);
    EXPECT_EQ(quest->interactingPlayer.Get(), &interaction->transform());
    EXPECT_FALSE(interaction->canMove);
    EXPECT_FALSE(movement->canMove);

    // Closes the robot window alone; the interaction goes on until Escape, which must also work
    // with one window already closed.
    quest->OpenResourcesMenu();
    EXPECT_FALSE(robotWindow->activeSelf());
    EXPECT_TRUE(otherWindow->activeSelf());

    world.GetService<Input>().PressKey(KeyCode::Escape);
    Step();
    EXPECT_FALSE(otherWindow->activeSelf());
    EXPECT_FALSE(quest->isInteracting);
    EXPECT_FALSE(quest->interactingPlayer);
    EXPECT_TRUE(interaction->canMove);
    EXPECT_TRUE(movement->canMove);
}

TEST_F(QuestTest, TheNeededItemsAreListedAndOnlyThePresenceOfEachKindCounts) {
    Item1* wood = Needed("Wood");
    Needed("Stone");
    wood->amount = 2;  // two units asked for
    Step();
    // Two units of wood, one of stone, and 0 for the third slot, which stays empty.
    EXPECT_EQ(items_test::Amounts(*quest->inventoryItemsNeeded), (std::vector<int>{2, 1, 0}));

    quest->CheckGivenItems();
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, kMissing));

    // Without this the message from the previous check would still be there and satisfy the next
    // one.
    log().Clear();
    Item1* givenWood = items_test::MakeItem(world, "Wood");
    quest->inventoryItemsReceived->AddMaterial(*givenWood);
    quest->CheckGivenItems();
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, kMissing)) << "stone is still missing";

    log().Clear();
    // Wood was asked for twice but given once. Now that stone is present too, both kinds are found
    // and the amounts play no part.
    quest->inventoryItemsReceived->AddMaterial(*items_test::MakeItem(world, "Stone"));
    quest->CheckGivenItems();
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, kComplete)) << "one unit of wood is enough";
    EXPECT_FALSE(log().Contains(LogLevel::Info, kMissing));
}

TEST_F(QuestTest, AQuestThatNeedsNothingIsAlwaysComplete) {
    Step();
    // With an empty list there is no item that could be missing, so the check passes although
    // nothing was received.
    quest->CheckGivenItems();
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, kComplete));
}

TEST_F(QuestTest, ListensToTheMinedResourceEventOnlyWhileEnabled) {
    const auto listeners = [] { return GlobalResourcesMined::NewResourceMinedEvent.Count(); };
    // The event is static and may have other listeners, so the test compares against this baseline
    // instead of a fixed count. The quest itself is already included in it.
    const size_t before = listeners();
    Step();
    EXPECT_EQ(listeners(), before);  // already listening since it was enabled
    quest->SetEnabled(false);
    EXPECT_EQ(listeners(), before - 1);
    quest->SetEnabled(true);
    EXPECT_EQ(listeners(), before);
    GlobalResourcesMined::NewResourceMinedEvent.Raise();  // heard without effect
}

}  // namespace
