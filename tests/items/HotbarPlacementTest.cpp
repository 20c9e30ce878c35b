// Turret placement through the ghost, by key G and by the on-screen drop.
#include "HotbarTestKit.h"

using namespace hotbar_test;
using test_support::HasLogEntry;

namespace {

// Each test starts with a turret of 40 health in slot 0, in a room of two devices whose player
// looks along +z over flat ground. The first drop press shows a ghost at the aimed spot, and a
// later press turns it into a real turret if the spot is free. The tests follow that through the
// hotbar's ghostObj, dropStarted and canDrop, the tint on the ghost, and the turrets found on
// either device.
class HotbarPlacementTest : public HotbarRoom {
protected:
    void SetUp() override {
        HotbarRoom::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // Hold would go on to use a hotbar that is still null.
        if (HasFatalFailure()) return;
        turretItem =
            Hold(0, "turret", 1, [](GameObject& go) { go.AddComponent<Turret>()->currentHealth = 40.0f; });
    }
    // A rock beside the placement ray, inside the ghost's footprint: the ray meets the ground.
    GameObject* RockAhead() {
        GameObject* rock = W().CreateGameObject("Rock");
        // With a width of 0.5 the rock covers x from 0.35 to 0.85, so a ray straight ahead at x =
        // 0 passes it while the wider ghost overlaps it.
        rock->transform().SetPosition(glm::vec3(0.6f, 0.5f, 4.0f));
        rock->AddComponent<BoxCollider>(glm::vec3(0.5f, 1.0f, 0.5f));
        return rock;
    }
    // A yaw of 90 degrees turns +z into +x, which moves the aimed spot from z = 4 to x = 4, well
    // away from the rock.
    void AimAlongX() { Camera::Main(W())->transform().SetEulerAngles(glm::vec3(0.0f, 90.0f, 0.0f)); }
    GameObject* Ghost() const { return hotbar->ghostObj.Get(); }
    // Placed turrets, not the ghost (which has lost its turret component).
    std::vector<Turret*> Placed(int device) { return W(device).FindObjectsOfType<Turret>(); }
    // Reads the last material of Body, which the template gives two. Body must exist, since the
    // result of Find is used unchecked.
    std::shared_ptr<Material> TintOf(const GameObject& ghost) {
        return ghost.transform()
            .Find("Body")
            ->gameObject()
            .GetComponent<MeshRenderer>()
            ->GetMaterials()
            .back();
    }

    Item1* turretItem = nullptr;
};

TEST_F(HotbarPlacementTest, TheGhostIsAStrippedTriggerCopyOfTheTurret) {
    Press(KeyCode::G);
    GameObject* ghost = Ghost();
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(hotbar->dropStarted);
    EXPECT_THAT(W().GetLog(), HasLogEntry(LogLevel::Info, "Drop started"));
    EXPECT_NEAR(ghost->transform().GetPosition().z, 4.0f, 1e-4f);
    for (const char* gone : {"Cannon", "HealthBar"})
        EXPECT_EQ(ghost->transform().Find(gone), nullptr) << gone;
    ASSERT_NE(ghost->transform().Find("Body"), nullptr);
    EXPECT_EQ(ghost->GetComponent<Turret>(), nullptr);
    EXPECT_EQ(ghost->GetComponent<Item1>(), nullptr);
    EXPECT_EQ(ghost->GetComponent<net::NetworkView>(), nullptr);
    EXPECT_EQ(ghost->GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(ghost->GetComponent<Animator>(), nullptr);
    ASSERT_NE(ghost->GetComponent<MeshFilter>(), nullptr);
    ASSERT_NE(ghost->GetComponent<BoxCollider>(), nullptr);
    EXPECT_TRUE(ghost->GetComponent<BoxCollider>()->IsTrigger());
    EXPECT_EQ(TintOf(*ghost), panel->canBuildMaterial);
    // The ghost has no Turret component, so an empty list means that the first press placed
    // nothing.
    EXPECT_TRUE(Placed(0).empty());
}

TEST_F(HotbarPlacementTest, ABlockedGhostPlacesNothingUntilItsPlaceIsFree) {
    RockAhead();
    Press(KeyCode::G);
    ASSERT_NE(Ghost(), nullptr);
    EXPECT_THAT(W().GetLog(), HasLogEntry(LogLevel::Info, "Collision with: Rock"));
    EXPECT_EQ(TintOf(*Ghost()), panel->cantBuildMaterial);
    EXPECT_FALSE(hotbar->canDrop);

    // The ghost is still blocked, so this press must leave the ghost, the slot and the turret
    // count as they were.
    Press(KeyCode::G);
    EXPECT_NE(Ghost(), nullptr);
    EXPECT_TRUE(Placed(0).empty());
    EXPECT_EQ(hotbar->slots[0]->item.Get(), turretItem);

    AimAlongX();
    // The ghost moves and is checked against its surroundings in a frame, so the new aim shows in
    // its tint and canDrop after this step.
    Step();
    EXPECT_EQ(TintOf(*Ghost()), panel->canBuildMaterial);
    EXPECT_TRUE(hotbar->canDrop);
    // The position is copied now because the next press destroys the ghost.
    const glm::vec3 spot = Ghost()->transform().GetPosition();
    EXPECT_NEAR(spot.x, 4.0f, 1e-4f);

    Press(KeyCode::G);
    EXPECT_EQ(Ghost(), nullptr);
    EXPECT_FALSE(hotbar->dropStarted);
    EXPECT_TRUE(hotbar->slots[0]->IsEmpty());
    const auto here = Placed(0);
    ASSERT_EQ(here.size(), 1u);
    // Where the ghost stood, as far as a new ray down meets the ground again.
    EXPECT_LT(glm::distance(here[0]->transform().GetPosition(), spot), 1e-4f);
    // Waiting for the health as well as the count keeps the wait from ending on a copy that has
    // arrived without its 40 health.
    ASSERT_TRUE(room->StepUntil([&] {
        const auto there = Placed(1);
        return there.size() == 1 && there[0]->currentHealth == 40.0f;
    }));
    EXPECT_FLOAT_EQ(Placed(0)[0]->currentHealth, 40.0f);  // the health it had in the slot
    EXPECT_FLOAT_EQ(Placed(1)[0]->healthbar->GetFillAmount(), 0.4f);
}

TEST_F(HotbarPlacementTest, SelectingAnotherItemRemovesTheGhostButAnEmptySlotKeepsIt) {
    Hold(3, "pickaxe", 1, [](GameObject& go) { go.AddComponent<ToolStats>(); });
    Press(KeyCode::G);
    ASSERT_NE(Ghost(), nullptr);
    // Slot 2 is empty and slot 3 holds the pickaxe, which gives the two outcomes in turn.
    hotbar->SelectSlot(2);
    EXPECT_NE(Ghost(), nullptr);
    hotbar->SelectSlot(3);
    EXPECT_EQ(Ghost(), nullptr);
    EXPECT_FALSE(hotbar->dropStarted);
    EXPECT_THAT(W().GetLog(), HasLogEntry(LogLevel::Info, "Destroyed ghost obj"));
    // The step lets a destruction put off to the frame's end take place. The held turret was built
    // by MakeItem, not from the template, so a copy found below would be a leftover ghost.
    Step();
    for (GameObject* copy : Copies(0, "Turret")) ADD_FAILURE() << copy->GetName() << " is left";
}

TEST_F(HotbarPlacementTest, TheOnScreenDropShowsTheGhostFirstAndPlacesOnTheNextPress) {
    hotbar->ItemDropUI();
    ASSERT_NE(Ghost(), nullptr);
    EXPECT_FALSE(hotbar->dropPressedUI);
    EXPECT_THAT(W().GetLog(), HasLogEntry(LogLevel::Info, "Drop startedUI"));
    // A press still marked as pending would place the turret in this frame, so the empty list
    // after it shows that the first press was used up.
    Step();
    EXPECT_TRUE(Placed(0).empty());

    hotbar->ItemDropUI();
    EXPECT_EQ(Ghost(), nullptr);
    EXPECT_EQ(Placed(0).size(), 1u);
    EXPECT_TRUE(hotbar->slots[0]->IsEmpty());
}

TEST_F(HotbarPlacementTest, NothingUnderTheAimMakesNoGhost) {
    // The ground is removed at once, so the placement ray of the key press has nothing to meet.
    W().DestroyImmediate(W().Find("Ground"));
    Press(KeyCode::G);
    EXPECT_EQ(Ghost(), nullptr);
    EXPECT_FALSE(hotbar->dropStarted);
    EXPECT_EQ(hotbar->slots[0]->item.Get(), turretItem);
}

}  // namespace
