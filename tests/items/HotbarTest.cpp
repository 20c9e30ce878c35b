// The hotbar: selection, consuming and dropping.
#include <functional>

#include "HotbarTestKit.h"
#include "items/StockMove.h"
#include "platform/math/Quaternion.h"

using namespace hotbar_test;
using test_support::HasLogEntry;
using ::testing::ElementsAre;

namespace {

using HotbarUseTest = HotbarRoom;

// The cases form one chain from slot 0: up wraps to 5, down wraps back to 0, and down again gives
// 1. Reordering them changes the expected slots.
TEST_F(HotbarUseTest, TheWheelWrapsTheSelectionAndTheHandShowsOnlyGuns) {
    // The rifle is the one held item and has a GunID, so the hand refresh reports true at slot 5
    // and false at the empty slots 0 and 1.
    Hold(5, "rifle", 1, [](GameObject& go) { go.AddComponent<GunID>()->ID = 2; });
    struct Case {
        const char* what;
        float wheel;
        int expected;
        bool gunInHand;
    };
    const Case cases[] = {
        {"up on the first slot goes to the last", 1.0f, 5, true},
        {"down on the last goes to the first", -1.0f, 0, false},
        {"down again goes on by one", -1.0f, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the record lets ElementsAre demand exactly one refresh for this turn of the
        // wheel.
        carrier->refreshes.clear();
        input().Scroll(c.wheel);
        Step();
        // The wheel is set back to rest and a frame is run, so that one turn does not carry into
        // the next case.
        input().Scroll(0.0f);
        Step();
        EXPECT_EQ(hotbar->selectedSlot, c.expected);
        EXPECT_EQ(hotbar->bgImages[static_cast<size_t>(c.expected)]->color, InventorySlot1::kSelected);
        EXPECT_THAT(carrier->refreshes, ElementsAre(c.gunInHand));
    }
}

TEST_F(HotbarUseTest, KeyCUsesUpOneUnitOfAnyKindAndFeedsTheMatchingNeed) {
    struct Case {
        Consumable1::ConsumableType type;
        // A pointer to member lets one loop check a different need for each kind of consumable.
        float HungerSystem::*need;
    };
    const Case cases[] = {
        {Consumable1::ConsumableType::food, &HungerSystem::hunger},
        {Consumable1::ConsumableType::drink, &HungerSystem::thrist},
        {Consumable1::ConsumableType::potion, &HungerSystem::health},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        vitals->health = vitals->hunger = vitals->thrist = 50.0f;
        Hold(0, "snack", 3, [&](GameObject& go) {
            auto* consumable = go.AddComponent<Consumable1>();
            consumable->type = c.type;
            consumable->amount = 15.0f;
        });
        Press(KeyCode::C);
        EXPECT_EQ(hotbar->slots[0]->amount, 2);
        EXPECT_FLOAT_EQ(vitals->*c.need, 65.0f);
        // Three needs of 50 plus one portion of 15 make 165. A second need fed by the same unit
        // would raise the sum.
        EXPECT_FLOAT_EQ(vitals->hunger + vitals->thrist + vitals->health, 165.0f);  // nothing else fed
        hotbar->slots[0]->Clear();
    }
}

// With three level icons the drink gives three portions of 10, so four uses add 30 and not 40. The
// slot keeps the bottle and shows the last icon, index 2.
TEST_F(HotbarUseTest, TheConsumeButtonEmptiesADrinkLevelByLevelAndKeepsTheContainer) {
    Consumable1* drink = nullptr;
    Item1* bottle = Hold(0, "bottle", 1, [&](GameObject& go) {
        drink = go.AddComponent<Consumable1>();
        drink->type = Consumable1::ConsumableType::drink;
        drink->amount = 10.0f;
        drink->myItem = go.GetComponent<Item1>();
        for (int i = 0; i < 3; ++i) drink->icons.push_back(Sprite::Create("level" + std::to_string(i)));
    });
    vitals->thrist = 0.0f;
    for (int use = 0; use < 4; ++use) hotbar->Consume();
    EXPECT_FLOAT_EQ(vitals->thrist, 30.0f);  // the third use empties it, the fourth gives nothing
    EXPECT_FALSE(drink->canConsume);
    EXPECT_EQ(hotbar->slots[0]->item.Get(), bottle);
    EXPECT_EQ(hotbar->slots[0]->icon->sprite, drink->icons[2]);

    // Food goes unit by unit, and the popup closes with the last one.
    Hold(1, "bread", 1, [](GameObject& go) { go.AddComponent<Consumable1>()->amount = 5.0f; });
    hotbar->SelectSlot(1);
    // The popup is opened by hand so that its closing can be seen.
    popup->SetActive(true);
    hotbar->Consume();
    EXPECT_TRUE(hotbar->slots[1]->IsEmpty());
    EXPECT_FALSE(popup->activeSelf());
}

// A camera looking down over the player's shoulder still drops in front of the player, above the
// ground, where the drop can be picked up again.
TEST_F(HotbarUseTest, ADropGoesAlongTheGroundWhereverTheCameraLooksDown) {
    // The camera is pitched down by 40 degrees, yet the drop must land at the same height and
    // distance as with a level camera. Following the pitched view would lower it on the way
    // forward.
    Camera::Main(W())->transform().SetRotation(Euler(40.0f, 0.0f, 0.0f));
    Hold(0, "stone", 2);
    Press(KeyCode::G);
    const auto stones = Copies(0, "Stone");
    ASSERT_EQ(stones.size(), 1u);
    const glm::vec3 at = stones[0]->transform().GetPosition();
    EXPECT_NEAR(at.y, 1.0f, 1e-4f);
    EXPECT_NEAR(at.z, 4.0f, 1e-4f);
}

TEST_F(HotbarUseTest, KeyGDropsOneLocalStoneInFrontOfThePlayer) {
    Hold(0, "stone", 5);
    Press(KeyCode::G);
    EXPECT_EQ(hotbar->slots[0]->amount, 4);
    const auto stones = Copies(0, "Stone");
    ASSERT_EQ(stones.size(), 1u);
    EXPECT_EQ(stones[0]->transform().GetPosition(), glm::vec3(0.0f, 1.0f, 4.0f));
    // Five frames give a shared copy time to reach device 1, so finding none there means that the
    // stone stayed local.
    Step(5);
    EXPECT_TRUE(Copies(1, "Stone").empty());       // only this client has it
    EXPECT_EQ(carrier->refreshes.front(), false);  // the hand is emptied first
}

// The stone template is worth 4 units, but a dropped one came from a single unit. The slot must go
// from 8 to 7 and back to 8; counting the template's worth would add too much.
TEST_F(HotbarUseTest, ADroppedUnitPickedUpAgainGivesBackExactlyOneUnit) {
    struct Case {
        const char* what;
        std::function<void()> drop;
    };
    const Case cases[] = {
        {"key G", [&] { Press(KeyCode::G); }},
        {"the drop by index", [&] { hotbar->DropMaterial(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Eight stones, each stone in the world worth four.
        Hold(0, "stone", 8, [](GameObject& go) { go.GetComponent<Item1>()->amount = 4; });
        c.drop();
        ASSERT_EQ(hotbar->slots[0]->amount, 7);
        const auto dropped = Copies(0, "Stone");
        ASSERT_EQ(dropped.size(), 1u);
        dropped[0]->GetComponent<Item1>()->Interact(*player);
        EXPECT_EQ(hotbar->slots[0]->amount, 8);
        EXPECT_FALSE(dropped[0]->activeSelf());
        hotbar->slots[0]->Clear();
        // The picked-up copy is merely hidden, so it is destroyed here to keep it out of the next
        // case's count.
        W().DestroyImmediate(dropped[0]);
    }
}

// The Bottle template has a network view, but its drop is a local copy, and the log line shows
// that the pickup hides it without going through a view.
TEST_F(HotbarUseTest, ALocalCopyOfANetworkedTemplateIsPickedUpWithoutARemoteCall) {
    Hold(0, "bottle", 1, [](GameObject& go) {
        auto* drink = go.AddComponent<Consumable1>();
        drink->type = Consumable1::ConsumableType::drink;
    });
    hotbar->DropItem();
    const auto bottles = Copies(0, "Bottle");
    ASSERT_EQ(bottles.size(), 1u);
    bottles[0]->GetComponent<Item1>()->Interact(*player);
    // These frames give a wrongly sent remote call time to log an error before the log is checked.
    Step(3);
    EXPECT_FALSE(bottles[0]->activeSelf());
    // The slot now refers to the item component of the picked-up copy, not to the item that Hold
    // made.
    EXPECT_EQ(hotbar->slots[0]->item.Get(), bottles[0]->GetComponent<Item1>());
    EXPECT_THAT(W().GetLog(), HasLogEntry(LogLevel::Info, "No view, normal hiding item"));
    EXPECT_THAT(W().GetLog(), test_support::HasNoEntriesOf(LogLevel::Error));
}

// Runs three kinds through both ways of consuming, so a difference between the key and the button
// shows up as a failing pair named by the trace.
TEST_F(HotbarUseTest, KeyCAndTheConsumeButtonUseAConsumableAlike) {
    struct Kind {
        const char* what;
        Consumable1::ConsumableType type;
        bool emptyContainer;
    };
    const Kind kinds[] = {
        {"food", Consumable1::ConsumableType::food, false},
        {"a potion without level icons", Consumable1::ConsumableType::potion, false},
        {"an empty drink container", Consumable1::ConsumableType::drink, true},
    };
    for (bool button : {false, true}) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(button ? "button, " : "key C, ") + k.what);
            vitals->health = vitals->hunger = vitals->thrist = 50.0f;
            Hold(0, "snack", 2, [&](GameObject& go) {
                auto* consumable = go.AddComponent<Consumable1>();
                consumable->type = k.type;
                consumable->amount = 15.0f;
                if (k.emptyContainer) {
                    for (int i = 0; i < 3; ++i) consumable->icons.push_back(Sprite::Create("level"));
                    // Level icons together with canConsume off make a container that is already
                    // empty: using it must cost no unit and feed nothing.
                    consumable->canConsume = false;
                }
            });
            auto use = [&] {
                if (button) {
                    hotbar->Consume();
                } else {
                    Press(KeyCode::C);
                }
            };
            use();
            use();
            // Two uses: a unit and its need each time, or nothing from an empty container.
            EXPECT_EQ(hotbar->slots[0]->amount, k.emptyContainer ? 2 : 0);
            EXPECT_EQ(hotbar->slots[0]->IsEmpty(), !k.emptyContainer);
            // The sum starts at 3 x 50 = 150. Two portions of 15 bring it to 180, while the empty
            // container leaves it at 150.
            EXPECT_FLOAT_EQ(vitals->hunger + vitals->thrist + vitals->health,
                            k.emptyContainer ? 150.0f : 180.0f);
            hotbar->slots[0]->Clear();
        }
    }
    EXPECT_THAT(W().GetLog(), test_support::HasNoEntriesOf(LogLevel::Error));
}

// Levels count from 0, so level 2 is the third entry: mining speed 3.5 and upgradeIcon[2]. The new
// object comes from the template, so the level has to be carried over from the held tool.
TEST_F(HotbarUseTest, KeyGDropsAToolForTheWholeRoomAtItsLevel) {
    Hold(0, "pickaxe", 1, [](GameObject& go) {
        auto* tool = go.AddComponent<ToolStats>();
        tool->levelStats = {{1.0f}, {2.0f}, {3.5f}};
        tool->currentLevel = 2;
    });
    popup->SetActive(true);
    Press(KeyCode::G);
    const auto here = Copies(0, "Pickaxe");
    ASSERT_EQ(here.size(), 1u);
    const auto* tool = here[0]->GetComponent<ToolStats>();
    EXPECT_EQ(tool->currentLevel, 2);
    EXPECT_FLOAT_EQ(tool->currentStats.miningSpeed, 3.5f);
    EXPECT_EQ(here[0]->GetComponent<Item1>()->icon, here[0]->GetComponent<Item1>()->upgradeIcon[2]);
    EXPECT_TRUE(hotbar->slots[0]->IsEmpty());
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_THAT(W().GetLog(), HasLogEntry(LogLevel::Info, "Clear "));
    // The other device learns of the pickaxe over the network, which may take several frames,
    // hence the wait. A dropped stone does not arrive there at all.
    ASSERT_TRUE(room->StepUntil([&] { return Copies(1, "Pickaxe").size() == 1; }));
}

TEST_F(HotbarUseTest, ADroppedDrinkKeepsItsLevel) {
    Hold(0, "bottle", 1, [](GameObject& go) {
        auto* drink = go.AddComponent<Consumable1>();
        drink->type = Consumable1::ConsumableType::drink;
        drink->currentConsumedLevel = 2;
        drink->canConsume = false;
    });
    hotbar->DropItem();
    const auto bottles = Copies(0, "Bottle");
    ASSERT_EQ(bottles.size(), 1u);
    const auto* drink = bottles[0]->GetComponent<Consumable1>();
    EXPECT_FALSE(drink->canConsume);
    EXPECT_EQ(drink->currentConsumedLevel, 2);
    // The copy's drink must point to the copy's own item. A link back to the held bottle would put
    // the level icon on the wrong object.
    EXPECT_EQ(drink->myItem.Get(), bottles[0]->GetComponent<Item1>());
    EXPECT_EQ(drink->myItem->icon, drink->icons[2]);
}

// The room takes back a copy it refused by destroying it; the slot that held it is not told.
TEST_F(HotbarUseTest, ASlotWhoseItemObjectWentAwayShowsNothingAndTakesExactUnitsAgain) {
    Item1* pickaxe = Hold(0, "Pickaxe", 1);
    hotbar->SelectSlot(0);
    Step();
    carrier->refreshes.clear();
    // Destroy is deferred, so two frames are run before the slot is examined. The refresh record
    // was cleared just before, so an entry in it comes from the loss of the item.
    W().Destroy(&pickaxe->gameObject());  // at the end of the next frame
    Step(2);
    InventorySlot1& slot = *hotbar->slots[0];
    EXPECT_TRUE(slot.IsEmpty());
    EXPECT_EQ(slot.amount, 0);
    EXPECT_FALSE(slot.icon);
    EXPECT_FALSE(carrier->refreshes.empty()) << "the hand lets go of it";

    Hold(0, "Stone", 3);
    // A count left over from the lost pickaxe would make this 4 instead of 3.
    EXPECT_EQ(slot.amount, 3);
}

class FullRoomHotbarTest : public HotbarRoom {
protected:
    // The bound is set in the constructor because SetUp copies it into the server's configuration.
    // Setting it in a test body would be too late.
    FullRoomHotbarTest() { cacheBound = 40; }
};

// A tool dropped for the whole room while its cache is full comes back to the hotbar at its level; it
// drops once there is room.
TEST_F(FullRoomHotbarTest, AToolTheFullRoomRefusesComesBackAndDropsOnceThereIsRoom) {
    Item1* pickaxe = Hold(0, "pickaxe", 1, [](GameObject& go) {
        auto* tool = go.AddComponent<ToolStats>();
        tool->levelStats = {{1.0f}, {2.0f}};
        tool->currentLevel = 1;
    });
    std::vector<Ref<GameObject>> fillers = test_support::FillRoomCache(*room, 0);
    ASSERT_FALSE(fillers.empty());

    Press(KeyCode::G);
    // The refusal comes back from the server, so frames must pass before the slot holds the tool
    // again.
    Step(2);
    EXPECT_EQ(hotbar->slots[0]->item.Get(), pickaxe) << "the same tool, at its level";
    EXPECT_EQ(hotbar->slots[0]->amount, 1);
    EXPECT_EQ(pickaxe->GetComponent<ToolStats>()->currentLevel, 1);
    EXPECT_TRUE(Copies(0, "Pickaxe").empty());
    EXPECT_THAT(W().GetLog(), test_support::HasLogContaining(LogLevel::Warning, "no space for the"));

    test_support::FreeRoomCache(*room, 0, fillers);
    Step();
    Press(KeyCode::G);
    EXPECT_TRUE(hotbar->slots[0]->IsEmpty());
    ASSERT_TRUE(room->StepUntil([&] { return Copies(1, "Pickaxe").size() == 1; }));
    // Exactly one copy here shows that the refused attempt left nothing behind beside the
    // successful one.
    EXPECT_EQ(Copies(0, "Pickaxe").size(), 1u);
}

// A replaced building drops what neither the new one nor the full hotbar takes; a tool dropped so that
// the full room refuses goes to the hotbar once it has a free slot.
TEST_F(FullRoomHotbarTest, AToolAReplacedBuildingDropsIntoAFullRoomGoesToTheHotbarOnceItHasRoom) {
    // Hold makes items added as a single unit unstackable, so six stones fill six slots instead of
    // merging into one.
    for (int i = 0; i < 6; ++i) Hold(i, "stone", 1);
    Inventory1* old = MakeInventory(W(), nullptr, 1, "OldStation");
    Item1* pickaxe = MakeItem(W(), "pickaxe", 1, 10, false);
    pickaxe->gameObject().AddComponent<ToolStats>();
    pickaxe->gameObject().SetActive(false);
    old->slots[0]->AddUnits(*pickaxe, 1);
    std::vector<Ref<GameObject>> fillers = test_support::FillRoomCache(*room, 0);
    ASSERT_FALSE(fillers.empty());

    // The replacement offers no slots and the hotbar is full, so the pickaxe is dropped at the
    // given point, and the full room then refuses it.
    MoveIntoReplacement(W(), old->slots, {}, hotbar, glm::vec3(0.0f, 1.0f, 2.0f));
    Step(2);
    EXPECT_TRUE(Copies(0, "Pickaxe").empty()) << "the room refused the dropped pickaxe";
    // At this stage the pickaxe is neither in the world as a copy nor in the hotbar, so it has to
    // be kept waiting until a slot is free.
    EXPECT_FALSE(hotbar->Holds(*pickaxe));

    hotbar->slots[5]->Clear();
    // One frame after the slot is cleared is enough for the waiting pickaxe to move in.
    Step();
    EXPECT_TRUE(hotbar->Holds(*pickaxe));
    EXPECT_EQ(hotbar->slots[5]->amount, 1);
}

// No catalogue item has this id, so no copy can be made. Both ways of dropping must then leave the
// count at 3, or a unit would be lost with nothing in the world to show for it.
TEST_F(HotbarUseTest, AnItemThatCannotBeMadeAgainStaysInItsSlot) {
    Hold(0, "unknown", 3);
    Press(KeyCode::G);
    hotbar->DropMaterial(0);
    EXPECT_EQ(hotbar->slots[0]->amount, 3);
    EXPECT_THAT(W().GetLog(), test_support::HasLogContaining(LogLevel::Error, "No item with id 'unknown'"));
}

// Slot 2 is not the selected one, so the index alone decides what is dropped. Unlike key G, this
// call keeps even a pickaxe local, though its level still goes with it.
TEST_F(HotbarUseTest, DropMaterialMakesALocalCopyOfAnySlot) {
    Hold(2, "pickaxe", 1, [](GameObject& go) {
        auto* tool = go.AddComponent<ToolStats>();
        tool->levelStats = {{1.0f}, {2.0f}, {3.5f}};
        tool->currentLevel = 1;
    });
    hotbar->DropMaterial(2);
    hotbar->DropMaterial(2);  // now empty: nothing
    const auto here = Copies(0, "Pickaxe");
    ASSERT_EQ(here.size(), 1u);
    EXPECT_EQ(here[0]->GetComponent<ToolStats>()->currentLevel, 1);
    EXPECT_TRUE(hotbar->slots[2]->IsEmpty());
    Step(5);
    EXPECT_TRUE(Copies(1, "Pickaxe").empty());
}

}  // namespace
