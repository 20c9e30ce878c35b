// Adding, querying and hotbar selection of slot inventories.
#include <algorithm>

#include "ItemTestKit.h"
#include "items/Consumable1.h"
#include "platform/ui/UiTestSupport.h"
#include "support/LogMatchers.h"

using namespace platform;
using namespace items_test;
using test_support::HasLogContaining;
using test_support::HasLogEntry;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Exercises slot inventories on a UI canvas: how units spread over slots, when an addition is
// refused, how one inventory is emptied into another, and how indices and taps select a slot.
// Tests make an inventory through Make, usually fill its slots directly with AddUnits, then drive
// the call under test. Results are read back from the slot amounts, the background colours and the
// world's log, so the exact log wording is part of what is checked. HotbarTest builds on the same
// fixture and adds a four-slot inventory with scrolling switched on.
class InventoryTest : public ui_test::UiFixture {
protected:
    // Templates come first because an inventory creates its slots from a template looked up by
    // name.
    InventoryTest() {
        RegisterSlotTemplates(world);
        panel = MakeRect("Panel", &canvas->transform(), 0, 0, 800, 600);
    }
    Inventory1* Make(int slots, const std::string& name = "Inventory") {
        return MakeInventory(world, &panel->transform(), slots, name);
    }
    // Counts Info entries whose whole text matches, over everything logged since the last Clear,
    // so a test clears the log just before the call it measures.
    size_t Count(const std::string& text) {
        const auto& entries = world.GetLog().Entries();
        return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const LogEntry& e) {
            return e.level == LogLevel::Info && e.text == text;
        }));
    }

    GameObject* panel = nullptr;
};

// Each case adds `pickups` separate items of `amount` units to three slots. Fifteen units with a
// limit of 10 fill slot 0 and put the remaining 5 in slot 1.
TEST_F(InventoryTest, PickupsStackFirstFitAndTheOverflowGoesOn) {
    struct Case {
        const char* what;
        int limit, amount;
        bool stacks;
        int prefilled;  // units of the same kind already in slot 0
        int pickups;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"ten fill a slot, the eleventh starts the next", 10, 1, true, 0, 11, {10, 1, 0}},
        {"four onto eight of ten: ten and two", 10, 4, true, 8, 1, {10, 2, 0}},
        {"a pickup larger than a slot spreads", 10, 15, true, 0, 1, {10, 5, 0}},
        {"items that do not stack take a slot each", 1, 1, false, 0, 3, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Inventory1* inventory = Make(3);
        // The prefill is an explicit unit count, independent of the item's own amount of 1. With 8
        // of 10 in slot 0, a pickup of 4 tops it up by 2 and puts 2 in slot 1.
        if (c.prefilled > 0)
            inventory->slots[0]->AddUnits(*MakeItem(world, "stone", 1, c.limit, c.stacks), c.prefilled);
        for (int i = 0; i < c.pickups; ++i) {
            Item1* pickup = MakeItem(world, "stone", c.amount, c.limit, c.stacks);
            // Asked before every addition, so the table may hold only pickups that fit completely.
            EXPECT_FALSE(inventory->IsInventoryFull(*pickup));
            EXPECT_TRUE(inventory->AddMaterial(*pickup));
        }
        EXPECT_EQ(Amounts(*inventory), c.expected);
        if (!c.stacks) {
            // Three slots now hold one unit each, and a matching id does not help an item that
            // cannot stack, so a fourth has no place.
            EXPECT_TRUE(inventory->IsInventoryFull(*MakeItem(world, "stone", 1, c.limit, false)));
        }
        world.DestroyImmediate(&inventory->gameObject());
    }
}

// Adding is all or nothing. Slot 0 has room for one more stone and slot 1 is taken by wood, so a
// pickup of 4 is refused and not even the one fitting unit is added.
TEST_F(InventoryTest, APickupThatCannotBePlacedWholeAddsNothing) {
    Inventory1* inventory = Make(2);
    Item1* held = MakeItem(world, "stone", 1, 10);
    inventory->slots[0]->AddUnits(*held, 9);
    inventory->slots[1]->AddUnits(*MakeItem(world, "wood"), 1);

    Item1* pickup = MakeItem(world, "stone", 4, 10);
    EXPECT_TRUE(inventory->IsInventoryFull(*pickup));
    EXPECT_FALSE(inventory->CanAdd(*pickup));
    EXPECT_FALSE(inventory->AddMaterial(*pickup));
    EXPECT_THAT(Amounts(*inventory), ElementsAre(9, 1));
    // A refused pickup must not replace the object the slot refers to, either.
    EXPECT_EQ(inventory->slots[0]->item.Get(), held);
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Warning, "No room for 4 of 'stone'"));
}

// The check writes one line for each slot that refuses the item. Two wood slots and an empty one
// give 2 lines and "not full"; with wood in the third slot it is 3 lines and "full".
TEST_F(InventoryTest, IsInventoryFullLogsEachRefusingSlot) {
    Inventory1* inventory = Make(3);
    inventory->slots[0]->AddUnits(*MakeItem(world, "wood"), 1);
    inventory->slots[1]->AddUnits(*MakeItem(world, "wood"), 1);
    Item1* stone = MakeItem(world, "stone");
    log().Clear();
    EXPECT_FALSE(inventory->IsInventoryFull(*stone));
    EXPECT_EQ(Count("Cant add material"), 2u);

    inventory->slots[2]->AddUnits(*MakeItem(world, "wood"), 1);
    log().Clear();
    EXPECT_TRUE(inventory->IsInventoryFull(*stone));
    EXPECT_EQ(Count("Cant add material"), 3u);

    // An amount of 0 counts as not placeable: the query reports full and the addition fails with a
    // warning of its own.
    Item1* nothing = MakeItem(world, "stone", 0);
    EXPECT_TRUE(inventory->IsInventoryFull(*nothing));
    EXPECT_FALSE(inventory->AddMaterial(*nothing));
    EXPECT_THAT(log(),
                HasLogEntry(LogLevel::Warning,
                            "Material amount should be higher than 0. Check material settings on inspector"));
}

// Storage has room for 2 more stones, so 2 of the robot's 3 units move and 1 stays behind. Units
// move one at a time by count: were the item's amount of 5 used instead, nothing would fit.
TEST_F(InventoryTest, AddInventoryMovesExactUnitsAndLeavesWhatDoesNotFit) {
    Inventory1* storage = Make(2, "Storage");
    storage->slots[0]->AddUnits(*MakeItem(world, "stone", 1, 10), 8);
    storage->slots[1]->AddUnits(*MakeItem(world, "wood", 1, 1), 1);
    Inventory1* robot = Make(1, "Robot");
    Item1* carried = MakeItem(world, "stone", 5, 10);  // a pickup of it brings 5, a moved unit only 1
    robot->slots[0]->AddUnits(*carried, 3);

    storage->AddInventory(*robot);
    EXPECT_THAT(Amounts(*storage), ElementsAre(10, 1));
    EXPECT_THAT(Amounts(*robot), ElementsAre(1));
    EXPECT_EQ(robot->slots[0]->item.Get(), carried);
}

// Walks one slot from empty to full (2 units at a limit of 2) and back to empty.
TEST_F(InventoryTest, SlotQueriesAndRemoval) {
    Inventory1* inventory = Make(2);
    Item1* stone = MakeItem(world, "stone", 1, 2);
    InventorySlot1& slot = *inventory->slots[0];
    EXPECT_FALSE(inventory->HasItem(*stone));
    slot.AddUnits(*stone, 2);
    // The query uses a different object with the same id, so the match does not depend on object
    // identity.
    EXPECT_TRUE(inventory->HasItem(*MakeItem(world, "stone")));
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "WE HAVE REQUIRED TOOL"));
    EXPECT_TRUE(slot.IsFull());
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "IS FULL"));
    EXPECT_FALSE(inventory->slots[1]->IsFull());

    // The icon is the slot's second child and shows the item; the label counts the units.
    ASSERT_EQ(slot.transform().ChildCount(), 2);
    // Held as a Ref because the icon is destroyed further down: the Ref then tests false, where a
    // raw pointer would dangle.
    Ref<GameObject> iconObject = &slot.transform().GetChild(1)->gameObject();
    EXPECT_EQ(iconObject->GetComponent<Image>()->sprite, stone->icon);
    EXPECT_EQ(slot.itemsAmount->text, "2");

    slot.RemoveOne();
    EXPECT_EQ(slot.itemsAmount->text, "1");
    slot.RemoveOne();
    EXPECT_TRUE(slot.IsEmpty());
    EXPECT_EQ(slot.amount, 0);
    EXPECT_FALSE(iconObject);  // destroyed at once
    EXPECT_EQ(slot.itemsAmount->text, "0");
    slot.RemoveOne();  // nothing left: nothing happens
    EXPECT_EQ(slot.amount, 0);
}

// Registering the furnace variant before Make gives each slot one child more than the plain slot
// has, which moves the icon from child index 1 to index 2.
TEST_F(InventoryTest, AFurnaceSlotShowsItsIconAtTheThirdChild) {
    RegisterSlotTemplates(world, true);
    Inventory1* furnace = Make(1, "Furnace");
    Item1* ore = MakeItem(world, "ore");
    furnace->slots[0]->AddUnits(*ore, 1);
    Transform& slot = furnace->slots[0]->transform();
    ASSERT_EQ(slot.ChildCount(), 3);
    EXPECT_EQ(furnace->slots[0]->icon.Get(), slot.GetChild(2)->gameObject().GetComponent<Image>());
    EXPECT_EQ(furnace->slots[0]->icon->sprite, ore->icon);
}

// One authored slot plus Init(2) gives three slots. Init(5) then creates none and only sets
// slotsAmount, so the count and the real number of slots can differ afterwards.
TEST_F(InventoryTest, InitAppendsGeneratedSlotsToAuthoredOnesOnce) {
    GameObject* go = world.CreateGameObject("Chest", &panel->transform());
    go->AddComponent<UiRect>();
    auto* inventory = go->AddComponent<Inventory1>();
    inventory->inventorySlotGO = "InventorySlot";
    GameObject* authored =
        world.Instantiate("InventorySlot", glm::vec3(0), glm::quat(1, 0, 0, 0), &go->transform());
    // Listed before Init runs, so the authored slot keeps index 0 and the generated ones follow
    // it.
    inventory->slots.emplace_back(authored->GetComponent<InventorySlot1>());

    inventory->Init(2);
    inventory->Init(5);  // only the count changes on later calls
    EXPECT_EQ(inventory->slotsAmount, 5);
    ASSERT_EQ(inventory->slots.size(), 3u);
    EXPECT_EQ(inventory->slots[0].Get(), authored->GetComponent<InventorySlot1>());
    ASSERT_EQ(inventory->bgImages.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Backgrounds run parallel to the slots, authored one included; selection colours are read
        // by this shared index.
        EXPECT_EQ(inventory->bgImages[i].Get(), inventory->slots[i]->GetComponent<Image>());
    }
    Step();  // the start step leaves a set-up inventory alone
    EXPECT_EQ(inventory->slots.size(), 3u);
}

class HotbarTest : public InventoryTest {
protected:
    // One frame passes here so that the start step is over before a test selects anything.
    HotbarTest() {
        hotbar = Make(4, "Hotbar");
        hotbar->canUseScroll = true;
        Step();
    }
    std::vector<Color> Backgrounds() const {
        std::vector<Color> colours;
        for (const auto& image : hotbar->bgImages) colours.push_back(image->color);
        return colours;
    }
    Inventory1* hotbar = nullptr;
};

const Color kWhite{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};

// Indices wrap at both ends of the four slots: 4 becomes 0 and -1 becomes 3. The previously
// selected background turns white again, so just one is red.
TEST_F(HotbarTest, SelectionWrapsAndPaintsTheBackgrounds) {
    hotbar->SelectSlot(2);
    EXPECT_EQ(hotbar->selectedSlot, 2);
    EXPECT_THAT(Backgrounds(), ElementsAre(kWhite, kWhite, kRed, kWhite));
    hotbar->SelectSlot(4);
    EXPECT_EQ(hotbar->selectedSlot, 0);
    EXPECT_THAT(Backgrounds(), ElementsAre(kRed, kWhite, kWhite, kWhite));
    hotbar->SelectSlot(-1);
    EXPECT_EQ(hotbar->selectedSlot, 3);
    EXPECT_THAT(Backgrounds(), ElementsAre(kWhite, kWhite, kWhite, kRed));
}

// Slots 0 and 2 hold the very same object, so finding the tapped slot by its item would give 0.
// The tap has to select by slot.
TEST_F(HotbarTest, ATapSelectsTheTappedSlotEvenWhenAnEarlierOneHoldsTheSameObject) {
    Item1* bottle = MakeItem(world, "bottle", 1, 1, false);
    bottle->gameObject().AddComponent<Consumable1>();
    hotbar->slots[0]->AddUnits(*bottle, 1);
    hotbar->slots[2]->AddUnits(*bottle, 1);
    Step();

    Tap(SlotCentre(2));
    EXPECT_EQ(hotbar->selectedSlot, 2);
    EXPECT_THAT(Backgrounds(), ElementsAre(kWhite, kWhite, kRed, kWhite));
    // Selecting the slot also sets what will be consumed and what will be dropped, here the same
    // bottle.
    EXPECT_EQ(hotbar->toConsume.Get(), bottle);
    EXPECT_EQ(hotbar->itemToDrop.Get(), bottle);

    Tap(SlotCentre(3));  // an empty slot: nothing happens
    EXPECT_EQ(hotbar->selectedSlot, 2);
}

// Index 5 is valid for a slotsAmount of 6 but lies beyond the four real slots. The mismatch is
// logged as an error, and neither the selection nor any background changes.
TEST_F(HotbarTest, AHotbarWhoseSlotCountDiffersFromItsSlotsSkipsSelection) {
    hotbar->slotsAmount = 6;
    hotbar->SelectSlot(5);
    EXPECT_EQ(hotbar->selectedSlot, 0);
    EXPECT_THAT(Backgrounds(), ElementsAre(kWhite, kWhite, kWhite, kWhite));
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "has 4 slots but slotsAmount is 6"));
}

// Runs the same taps on both list kinds, which differ in the flag set on their slots and in the
// lock object that only robot slots get. The mark is cyan here, not the hotbar's red.
TEST_F(InventoryTest, ATapOnARecipeOrUnlockedRobotSlotMarksItCyan) {
    const Color kCyan{0, 1, 1, 1};
    for (bool robot : {false, true}) {
        SCOPED_TRACE(robot ? "robot list" : "recipe list");
        Inventory1* list = Make(3, "List");
        for (int i = 0; i < 3; ++i) {
            InventorySlot1& slot = *list->slots[i];
            (robot ? slot.isRobot : slot.isCrafting) = true;
            slot.SetItemCrafting(*MakeItem(world, "recipe" + std::to_string(i)), 1);
            // Each robot slot gets a lock object, and its active state decides: inactive on slots
            // 0 and 1, which can be picked, and active on slot 2, which cannot.
            if (robot) {  // the lock overlay, shown on slot 2
                GameObject* lock = world.CreateGameObject("Lock", &slot.transform());
                lock->SetActive(i == 2);
            }
        }
        Step();
        Tap(SlotCentre(1));
        EXPECT_EQ(list->bgImages[1]->color, kCyan);
        Tap(SlotCentre(0));
        EXPECT_EQ(list->bgImages[0]->color, kCyan);
        EXPECT_EQ(list->bgImages[1]->color, kWhite);
        if (robot) {
            Tap(SlotCentre(2));  // locked: the selection stays
            EXPECT_EQ(list->bgImages[0]->color, kCyan);
            EXPECT_EQ(list->bgImages[2]->color, kWhite);
        }
        // Taps go by screen position, so the first list is removed before the second is built
        // under the same panel.
        world.DestroyImmediate(&list->gameObject());
    }
}

}  // namespace
