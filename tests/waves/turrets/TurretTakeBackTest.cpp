// A placed turret taken back into a hotbar: it keeps its health and leaves the room.
#include "items/ItemTestKit.h"
#include "waves/turrets/TurretTestKit.h"

namespace turrets_test {
namespace {

class TurretTakeBack : public TurretRoom {
protected:
    void SetUp() override { MakeRoom(3); }
    // A player on device i with an empty hotbar of two slots.
    items_test::TestCarrier* Taker(int i) {
        World::Scope scope(W(i));
        items_test::RegisterSlotTemplates(W(i));
        auto* carrier = W(i).CreateGameObject("Taker")->AddComponent<items_test::TestCarrier>();
        carrier->hotbar = items_test::MakeInventory(W(i), nullptr, 2, "Hotbar");
        return carrier;
    }
};

TEST_F(TurretTakeBack, TheTakersHotbarGetsItWithItsHealthAndNoDeviceKeepsThePlacedOne) {
    struct Case {
        const char* who;
        int taker;
    };
    // Device 1 places them; device 0 is the master.
    for (const Case& c : {Case{"its owner", 1}, Case{"another player", 2}}) {
        SCOPED_TRACE(c.who);
        const int id = Place(1, glm::vec3(0, 0, 0));
        On(1, [&] { TurretOn(1, id)->SavePreviousHealth(60.0f); });
        Step(2);
        items_test::TestCarrier* taker = Taker(c.taker);
        On(c.taker,
           [&] { TurretOn(c.taker, id)->GetComponent<TurretItem>()->Interact(taker->gameObject()); });
        ASSERT_TRUE(Until([&] { return GoneEverywhere(id); }, 1.0));
        Step();
        Item1* carried = taker->hotbar->slots[0]->item.Get();
        ASSERT_NE(carried, nullptr);
        EXPECT_EQ(carried->id, "turret");
        EXPECT_FALSE(carried->gameObject().activeSelf());
        EXPECT_FLOAT_EQ(carried->GetComponent<Turret>()->currentHealth, 60.0f);
        EXPECT_EQ(carried->GetComponent<NetworkView>()->ViewId(), 0) << "a local copy, in no room";
        for (int i = 0; i < 3; ++i) EXPECT_EQ(TargetCount(i), 0u) << i;
    }
    // A device that joins now is sent no turret.
    const int late = JoinLate();
    EXPECT_EQ(W(late).FindObjectOfType<Turret>(), nullptr);
}

}  // namespace
}  // namespace turrets_test
