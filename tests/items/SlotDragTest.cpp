// Moving and merging slots by dragging their icons.
#include "ItemTestKit.h"
#include "items/ToolStats.h"
#include "items/Weareable.h"
#include "platform/ui/UiTestSupport.h"
#include "support/LogMatchers.h"

using namespace platform;
using namespace items_test;
using test_support::HasLogContaining;
using test_support::HasNoEntriesOf;
using ::testing::ElementsAre;

namespace {

// Something draggable that is not an item icon.
struct Card : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
    // While dragged, the card lies under the pointer. It has to let raycasts through or it would
    // hide the slot beneath, which would then never receive the drop.
    void OnBeginDrag(PointerEvent&) override { GetComponent<Image>()->raycastTarget = false; }
    void OnDrag(PointerEvent& e) override { GetComponent<UiRect>()->SetScreenPosition(e.position); }
    void OnEndDrag(PointerEvent&) override { GetComponent<Image>()->raycastTarget = true; }
};

class SlotDragTest : public ui_test::UiFixture {
protected:
    // Builds three empty slots and counts drop events. The event is static and its handler holds
    // this fixture, so the destructor has to remove the subscription before the fixture is gone.
    SlotDragTest() {
        RegisterSlotTemplates(world);
        panel = MakeRect("Panel", &canvas->transform(), 0, 0, 800, 600);
        inventory = MakeInventory(world, &panel->transform(), 3);
        dropSubscription = InventorySlot1::ItemDropEvent.Add([this] { ++dropEvents; });
        Step();
    }
    ~SlotDragTest() override { InventorySlot1::ItemDropEvent.Remove(dropSubscription); }

    // A Step follows every pointer change so that the UI sees press, movement and release in
    // separate frames. The stop halfway lets the drag begin before the pointer reaches its target.
    void Drag(glm::vec2 from, glm::vec2 to) {
        input().PointerDown(0, from);
        Step();
        input().PointerMove(0, (from + to) * 0.5f);
        Step();
        input().PointerMove(0, to);
        Step();
        input().PointerUp(0, to);
        Step();
    }
    void DragSlot(int from, int to) { Drag(SlotCentre(from), SlotCentre(to)); }
    InventorySlot1& S(int i) { return *inventory->slots[i]; }
    // Returns the item so that tests can compare pointers: two items with the same id are still
    // different objects.
    Item1* Fill(int slot, Item1* item, int units) {
        S(slot).AddUnits(*item, units);
        return item;
    }

    GameObject* panel = nullptr;
    Inventory1* inventory = nullptr;
    int dropSubscription = 0;
    int dropEvents = 0;
};

// The level is kept on the slot, not on the item, so a move has to carry it along with the units.
// A filled slot has two children, the second being the icon; the source keeps just the first.
TEST_F(SlotDragTest, AStackMovesWholeIntoAnEmptySlot) {
    Item1* pickaxe = Fill(0, MakeItem(world, "pickaxe"), 5);
    S(0).toolLevel = 3;
    Step();
    DragSlot(0, 2);

    EXPECT_TRUE(S(0).IsEmpty());
    EXPECT_EQ(S(0).transform().ChildCount(), 1);  // its icon went with the move
    EXPECT_EQ(S(2).item.Get(), pickaxe);
    EXPECT_EQ(S(2).amount, 5);
    EXPECT_EQ(S(2).toolLevel, 3);
    ASSERT_EQ(S(2).transform().ChildCount(), 2);
    EXPECT_EQ(S(2).icon->sprite, pickaxe->icon);
    // Moving into an empty slot raises the event once, whereas the merge test expects none.
    EXPECT_EQ(dropEvents, 1);
    EXPECT_THAT(log(), HasNoEntriesOf(LogLevel::Error));
}

// The limit is 10. With 5 onto 8 there is room for 2, leaving 10 and 3; with 2 onto 3 all of it
// fits, leaving 5 and an empty source.
TEST_F(SlotDragTest, MergesMoveExactUnitsUpToTheStackLimit) {
    struct Case {
        int source, target;
        int expectedTarget, expectedSource;
    };
    for (const Case& c : {Case{5, 8, 10, 3}, Case{2, 3, 5, 0}}) {
        SCOPED_TRACE(std::to_string(c.source) + " onto " + std::to_string(c.target));
        // Each pickup of these brings 4 units; a merge still moves unit for unit.
        Item1* moved = Fill(0, MakeItem(world, "stone", 4, 10), c.source);
        Fill(1, MakeItem(world, "stone", 4, 10), c.target);
        Step();
        DragSlot(0, 1);
        EXPECT_EQ(S(1).amount, c.expectedTarget);
        // The target ends up holding the dragged item object, even when part of the stack stays
        // behind.
        EXPECT_EQ(S(1).item.Get(), moved);
        EXPECT_EQ(S(0).amount, c.expectedSource);
        EXPECT_EQ(S(0).IsEmpty(), c.expectedSource == 0);
        EXPECT_EQ(S(1).itemsAmount->text, std::to_string(c.expectedTarget));
        S(0).Clear();
        S(1).Clear();
    }
    EXPECT_EQ(dropEvents, 0);
}

// Each case fills the slots, drags slot 0 onto slot 1 and expects items, amounts and the icon's
// parent as they were.
TEST_F(SlotDragTest, DropsThatChangeNothing) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    Item1* first = nullptr;
    Item1* second = nullptr;
    const Case cases[] = {
        {"two tools that do not stack keep their own objects",
         [&] {
             // Same id but separate objects, so the pointer checks would also notice the two being
             // swapped.
             first = Fill(0, MakeItem(world, "pickaxe", 1, 1, false), 1);
             second = Fill(1, MakeItem(world, "pickaxe", 1, 1, false), 1);
         }},
        {"a full stack of the same kind has no room",
         [&] {
             first = Fill(0, MakeItem(world, "stone"), 4);
             second = Fill(1, MakeItem(world, "stone"), 10);
         }},
        {"an item is never dropped onto a different one",
         [&] {
             first = Fill(0, MakeItem(world, "stone"), 4);
             second = Fill(1, MakeItem(world, "wood"), 2);
         }},
        {"a recipe list slot is no drag source",
         [&] {
             first = Fill(0, MakeItem(world, "stone"), 4);
             S(0).isCrafting = true;
         }},
        {"a cost display is no drop target",
         [&] {
             first = Fill(0, MakeItem(world, "stone"), 4);
             S(1).displayOnly = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases that leave slot 1 empty rely on second being null, as the empty slot's item is
        // compared with it.
        first = second = nullptr;
        c.arrange();
        const int firstUnits = S(0).amount, secondUnits = S(1).amount;
        // Taken before the drag, because dragging may move the icon to another parent; child 1 is
        // the icon of a filled slot.
        Transform* firstIcon = S(0).transform().GetChild(1);
        Step();
        DragSlot(0, 1);
        EXPECT_EQ(S(0).item.Get(), first);
        EXPECT_EQ(S(1).item.Get(), second);
        EXPECT_EQ(S(0).amount, firstUnits);
        EXPECT_EQ(S(1).amount, secondUnits);
        EXPECT_EQ(firstIcon->GetParent(), &S(0).transform());  // the icon went back home
        // The slots serve all cases, so both contents and flags are reset here.
        for (int i = 0; i < 2; ++i) {
            S(i).Clear();
            S(i).isCrafting = S(i).displayOnly = false;
        }
    }
    EXPECT_EQ(dropEvents, 0);
    EXPECT_THAT(log(), HasNoEntriesOf(LogLevel::Error));
}

// Showing a recipe marks the slot as one that takes no part in dragging. Clear has to undo that
// mark as well as the item, or the drop would be refused.
TEST_F(SlotDragTest, ASlotThatOnlyShowedAnItemHoldsItemsAgainOnceCleared) {
    S(1).SetItemCrafting(*MakeItem(world, "recipe"), 1);
    S(1).Clear();
    Item1* stone = Fill(0, MakeItem(world, "stone"), 4);
    Step();
    DragSlot(0, 1);
    EXPECT_EQ(S(1).item.Get(), stone);
    EXPECT_EQ(S(1).amount, 4);
    EXPECT_TRUE(S(0).IsEmpty());
}

// The stone has no Weareable at all and the pickaxe has one of another type; both must be turned
// away before the backpack is let in.
TEST_F(SlotDragTest, AWearableSlotTakesOnlyItsType) {
    S(2).wearableOnly = true;
    S(2).weareableTypeAllowed = Weareable::WeareableType::backpack;
    Item1* plain = Fill(0, MakeItem(world, "stone"), 1);
    Item1* tool = Fill(1, MakeItem(world, "pickaxe"), 1);
    // The component is added after the item went into its slot, so the type has to be read when
    // the item is dropped.
    tool->gameObject().AddComponent<Weareable>()->type = Weareable::WeareableType::tool;
    Step();
    DragSlot(0, 2);
    DragSlot(1, 2);
    EXPECT_TRUE(S(2).IsEmpty());
    EXPECT_EQ(S(0).item.Get(), plain);
    EXPECT_EQ(S(1).item.Get(), tool);

    S(1).Clear();
    Item1* backpack = Fill(1, MakeItem(world, "backpack"), 1);
    backpack->gameObject().AddComponent<Weareable>()->type = Weareable::WeareableType::backpack;
    Step();
    DragSlot(1, 2);
    EXPECT_EQ(S(2).item.Get(), backpack);
}

TEST_F(SlotDragTest, SomethingThatIsNotAnItemIsRefusedWithAnError) {
    GameObject* card = MakeImage("Card", &panel->transform(), 100, 400, 60, 60);
    card->AddComponent<Card>();
    Step();
    // The card covers 100 to 160 by 400 to 460, so the drag starts at its centre.
    Drag({130, 430}, SlotCentre(1));
    EXPECT_TRUE(S(1).IsEmpty());
    EXPECT_EQ(dropEvents, 0);
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "'Card' was dropped on slot"));
}

}  // namespace
