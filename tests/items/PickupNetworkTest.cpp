// A pickup in a room: an item with a network view is hidden on every client, one without only here.
#include "ItemTestKit.h"
#include "platform/net/client/NetworkClient.h"
#include "support/LogMatchers.h"
#include "support/RoomOfWorlds.h"

using namespace platform;
using namespace items_test;
using test_support::HasLogEntry;
using test_support::RoomOfWorlds;

namespace {

// Runs three devices, each with its own world, in one process and one room. Code that acts for a
// device enters that world's Scope first.
class PickupNetworkTest : public ::testing::Test {
protected:
    static constexpr int kDevices = 3;
    static constexpr int kCrateView = 5;

    void SetUp() override {
        net::ServerRegistry registry;
        registry.methods = {"UpdateGO"};
        room = std::make_unique<RoomOfWorlds>(kDevices, RoomOfWorlds::Transport::InProcess,
                                              RoomOfWorlds::DefaultConfig(registry));
        ASSERT_TRUE(room->Ready());
        // Only the output is turned off; entries are still recorded, and the tests look for them.
        for (int i = 0; i < kDevices; ++i) room->World(i).GetLog().SetOutputEnabled(false);
        ASSERT_TRUE(room->ConnectAll());
        ASSERT_TRUE(room->Client(0).CreateRoom("items", net::RoomOptions{4, true, true}));
        // The room must exist before the others can join it, so device 0 has to be inside first.
        // The others then join one at a time.
        ASSERT_TRUE(room->StepUntil([&] { return room->Client(0).InRoom(); }));
        for (int i = 1; i < kDevices; ++i) {
            ASSERT_TRUE(room->Client(i).JoinRoom("items"));
            ASSERT_TRUE(room->StepUntil([&] { return room->Client(i).InRoom(); }));
        }
        // Every device has the scene's crate (with a view) and berry (without one).
        for (int i = 0; i < kDevices; ++i) {
            World& world = room->World(i);
            World::Scope scope(world);
            Item1* crate = MakeItem(world, "crate");
            auto* view = crate->gameObject().AddComponent<net::NetworkView>();
            // The same view id on every device makes the three crates one networked object.
            view->SetSceneViewId(kCrateView);
            crates.emplace_back(crate);
            berries.emplace_back(MakeItem(world, "berry"));
        }
        // Device 0's character with its hotbar.
        World& own = room->World(0);
        World::Scope scope(own);
        // Only device 0 has an inventory, so only its world needs the slot templates.
        RegisterSlotTemplates(own);
        GameObject* character = own.CreateGameObject("Player");
        carrier = character->AddComponent<TestCarrier>();
        carrier->hotbar = MakeInventory(own, nullptr, 3, "Hotbar");
        room->Step();
    }

    // Acts as device 0, so the item must be that world's own copy.
    void PickUp(Item1* item) {
        World::Scope scope(room->World(0));
        item->Interact(carrier->gameObject());
    }
    // A destroyed item counts as a failure here, not as hidden, so a wait on this cannot pass by
    // losing the crates.
    bool HiddenEverywhere(const std::vector<Ref<Item1>>& items) {
        for (const auto& item : items) {
            if (!item || item->gameObject().activeSelf()) return false;
        }
        return true;
    }

    // Declared before the Refs, so it is destroyed after them and the worlds outlive the
    // references into them.
    std::unique_ptr<RoomOfWorlds> room;
    std::vector<Ref<Item1>> crates;
    std::vector<Ref<Item1>> berries;
    TestCarrier* carrier = nullptr;
};

TEST_F(PickupNetworkTest, AnItemWithAViewIsHiddenOnEveryClientAndNeverDestroyed) {
    PickUp(crates[0].Get());
    EXPECT_FALSE(crates[0]->gameObject().activeSelf());  // at once on the picking device
    EXPECT_THAT(room->World(0).GetLog(), HasLogEntry(LogLevel::Info, "Hiding gun1"));
    ASSERT_TRUE(room->StepUntil([&] { return HiddenEverywhere(crates); }));
    // A few more steps, so that a destruction arriving after the hiding would show below.
    room->Step(3);
    for (int i = 0; i < kDevices; ++i) {
        SCOPED_TRACE("device " + std::to_string(i));
        ASSERT_TRUE(crates[i]);  // still in the scene, only inactive
        EXPECT_FALSE(crates[i]->gameObject().activeSelf());
        EXPECT_THAT(room->World(i).GetLog(), HasLogEntry(LogLevel::Info, "Hiding gun2"));
    }
    // The slot holds the scene object itself, not a copy, which is why hiding must not destroy it.
    EXPECT_EQ(carrier->hotbar->slots[0]->item.Get(), crates[0].Get());
}

TEST_F(PickupNetworkTest, AnItemWithoutAViewIsHiddenOnlyHere) {
    PickUp(berries[0].Get());
    // There is no change to wait for, so a fixed number of steps gives a message the time to reach
    // the other devices.
    room->Step(5);
    EXPECT_FALSE(berries[0]->gameObject().activeSelf());
    EXPECT_TRUE(berries[1]->gameObject().activeSelf());
    EXPECT_TRUE(berries[2]->gameObject().activeSelf());
    EXPECT_EQ(carrier->hotbar->slots[0]->item.Get(), berries[0].Get());
}

}  // namespace
