// Tools made for a hand, dropped and picked up in a room: the room keeps one object per tool that lies
// in the world or waits for a hand, whatever the number of drops, and a later joiner sees a dropped
// tool once.
#include "HotbarTestKit.h"
#include "items/ItemDrop.h"
#include "waves/director/RoomCache.h"

using namespace hotbar_test;

namespace {

class DroppedToolsRoomTest : public HotbarRoom {
protected:
    // The pickaxes of the room on device i: network copies, as the room's cache makes them.
    std::vector<GameObject*> InTheRoom(int device) {
        std::vector<GameObject*> kept;
        for (GameObject* go : Copies(device, "Pickaxe")) {
            if (IsKeptByTheRoom(*go)) kept.push_back(go);
        }
        return kept;
    }
    // Exactly one pickaxe of the room, shown where drops land, on both devices.
    bool OneLyingOnEveryDevice() {
        for (int i = 0; i < 2; ++i) {
            const auto kept = InTheRoom(i);
            if (kept.size() != 1 || !kept[0]->activeSelf()) return false;
            if (kept[0]->transform().GetPosition() != glm::vec3(0.0f, 1.0f, 4.0f)) return false;
        }
        return true;
    }
    bool NoneOnAnyDevice() { return InTheRoom(0).empty() && InTheRoom(1).empty(); }
};

TEST_F(DroppedToolsRoomTest, TheRoomKeepsOneObjectPerToolAndALaterJoinerSeesTheDroppedOneOnce) {
    const Player players[2] = {{player, carrier, hotbar}, Furnish(1)};
    // Device 0's pickaxe was made for its hand as guns are: a hidden network copy out of the way.
    GameObject* forTheHand = room->Client(0).Instantiate("Pickaxe", kCarriedParking);
    ASSERT_NE(forTheHand, nullptr);
    forTheHand->SetActive(false);
    forTheHand->GetComponent<ToolStats>()->SetLevel(2);
    ASSERT_TRUE(hotbar->AddMaterial(*forTheHand->GetComponent<Item1>()));
    ASSERT_TRUE(room->StepUntil([&] { return InTheRoom(1).size() == 1; }));

    auto drop = [&](int i) {
        World::Scope inside(W(i));
        players[i].hotbar->DropItem();
    };
    auto pickUp = [&](int i) {
        World::Scope inside(W(i));
        InTheRoom(i)[0]->GetComponent<Item1>()->Interact(*players[i].object);
    };
    struct Round {
        int dropper;
        int picker;
    };
    // Its owner takes its own drop back, then the two hand it to each other.
    const Round rounds[] = {{0, 0}, {0, 1}, {1, 0}, {0, 1}};
    for (const Round& r : rounds) {
        SCOPED_TRACE("device " + std::to_string(r.dropper) + " to device " + std::to_string(r.picker));
        drop(r.dropper);
        EXPECT_TRUE(players[r.dropper].hotbar->slots[0]->IsEmpty());
        ASSERT_TRUE(room->StepUntil([&] { return OneLyingOnEveryDevice(); }));

        pickUp(r.picker);
        ASSERT_TRUE(room->StepUntil([&] { return NoneOnAnyDevice(); }));
        // The picker carries a hidden copy of its own, in no room.
        const Item1* carried = players[r.picker].hotbar->slots[0]->item.Get();
        ASSERT_NE(carried, nullptr);
        EXPECT_EQ(carried->id, "pickaxe");
        EXPECT_FALSE(carried->gameObject().activeSelf());
        EXPECT_FALSE(IsKeptByTheRoom(carried->gameObject()));
        if (r.dropper == r.picker) {
            EXPECT_EQ(carried->GetComponent<ToolStats>()->currentLevel, 2);
        }
    }
    drop(1);
    ASSERT_TRUE(room->StepUntil([&] { return OneLyingOnEveryDevice(); }));

    const int late = room->AddWorld();
    W(late).GetLog().SetOutputEnabled(false);
    RegisterItemTemplates(W(late));
    ASSERT_TRUE(room->ConnectAll());
    ASSERT_TRUE(room->Client(late).JoinRoom("hotbar"));
    ASSERT_TRUE(room->StepUntil([&] { return room->Client(late).InRoom(); }));
    room->Step(3);
    const auto seen = Copies(late, "Pickaxe");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0]->activeSelf());
    EXPECT_EQ(seen[0]->transform().GetPosition(), glm::vec3(0.0f, 1.0f, 4.0f));
}

}  // namespace
