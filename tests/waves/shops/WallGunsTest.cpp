// Gun racks: buying a gun or a power-up for the local player's score.
#include <tuple>

#include "ShopsTestKit.h"
#include "waves/shops/WallGuns.h"
#include "waves/turrets/Turret.h"

namespace {

using namespace shops_test;

// Runs purchases at a gun rack on device 0 and checks their effects on the score, the hotbar, the
// log and the copies that device 1 sees. SetUp builds two devices and a buyer, Rack puts up a rack
// with the player already inside, and a use press or a key then arms a request. The request lives
// in the rack's interacting flag: it can wait over several frames for enough score, and it clears
// on a sale or a refusal. Tests therefore set the score before stepping, since the next frame may
// already complete the purchase.
class WallGunsTest : public ShopRoom {
protected:
    void SetUp() override {
        // A fatal failure inside a helper returns only from that helper, so this wrapper is what
        // ends SetUp when the devices could not be made.
        ASSERT_NO_FATAL_FAILURE(MakeShops(2));
        buyer = SpawnBuyer(0);
        ASSERT_NE(buyer, nullptr);
        eq = buyer->testCharController.Get();
    }
    // A rack on device 0 with its price panel and cash sound; the player stands inside.
    WallGuns* Rack(const std::string& weapon, int price, int boostType = WallGuns::kSwordBoost) {
        World::Scope scope(W(0));
        GameObject* go = W(0).CreateGameObject("Rack");
        go->AddComponent<AudioSource>()->playOnAwake = false;
        auto* rack = go->AddComponent<WallGuns>();
        rack->UI = W(0).CreateGameObject("PricePanel");
        rack->priceText = rack->UI->AddComponent<Text>();
        rack->weapon = weapon;
        rack->pointsPrice = price;
        rack->boostType = boostType;
        rack->cashSound = AudioClip::Create("Cash", 4410, 1, 44100);
        Step();
        rack->ActivateWallGun(*eq);
        return rack;
    }
    // Arms the request and then runs one frame, which is enough for a covered price to be charged.
    void PressUse() {
        On(0, [&] { buyer->Use(); });
        Step();
    }

    ThirdPersonControllerV2* buyer = nullptr;
    TestCharacterController* eq = nullptr;
};

TEST_F(WallGunsTest, AnArmedRequestBuysOnTheFirstFrameTheScoreCoversThePrice) {
    WallGuns* rack = Rack(kRifle, 1000);
    EXPECT_TRUE(rack->UI->activeSelf());
    EXPECT_EQ(rack->priceText->text, "1000 points");
    SetScore(0, 999);
    PressUse();
    // One point short: the request stays armed over these extra frames and nothing is charged or
    // created.
    Step(5);
    EXPECT_TRUE(rack->interacting);
    EXPECT_EQ(Score(C(0)), 999);
    EXPECT_TRUE(Copies(0, "rifle").empty());

    // No second press here. The request armed at 999 points completes in the next frame, and 1000
    // - 1000 leaves 0.
    SetScore(0, 1000);
    Step();
    EXPECT_EQ(Score(C(0)), 0);
    EXPECT_FALSE(rack->interacting);
    EXPECT_EQ(HeldIds(*eq), std::vector<std::string>{"rifle"});
    EXPECT_THAT(W(0).GetLog(), HasLogEntry(LogLevel::Info, "Purchase happen"));
    EXPECT_EQ(rack->cashSoundManage->clip, rack->cashSound);
    std::vector<GameObject*> bought = Copies(0, "rifle");
    ASSERT_EQ(bought.size(), 1u);
    // The bought item itself is inactive and parked at (100, 100, 100); what players see in the
    // hand is a separate model from gunsInHandle.
    EXPECT_FALSE(bought[0]->activeSelf());
    EXPECT_EQ(bought[0]->transform().GetPosition(), glm::vec3(100.0f));
    EXPECT_EQ(bought[0]->GetComponent<net::NetworkView>()->OwnerActor(), C(0).LocalPlayer()->ActorNumber());
    // In the hand: the rifle's model (gun 7) is the one shown.
    EXPECT_TRUE(Until([&] { return eq->gunsInHandle[1]->gameObject().activeSelf(); }));
    EXPECT_FALSE(eq->gunsInHandle[0]->gameObject().activeSelf());
    ASSERT_TRUE(Until([&] { return Copies(1, "rifle").size() == 1; }));
    EXPECT_EQ(Copies(1, "rifle")[0]->GetComponent<net::NetworkView>()->OwnerActor(),
              C(0).LocalPlayer()->ActorNumber());
    // The pistol it replaced left the room.
    EXPECT_TRUE(Copies(0, "pistol").empty());
    EXPECT_TRUE(Copies(1, "pistol").empty());

    // The same gun again: refused, nothing charged, the request disarmed.
    SetScore(0, 1000);
    // The score covers the price again, so the refusal can only come from the rifle already being
    // held.
    PressUse();
    EXPECT_THAT(W(0).GetLog(), HasLogEntry(LogLevel::Info, "CANT PURCHASE!"));
    EXPECT_EQ(Score(C(0)), 1000);
    EXPECT_FALSE(rack->interacting);
    EXPECT_EQ(Copies(0, "rifle").size(), 1u);
}

TEST_F(WallGunsTest, KeysEAndRBuyOnlyInsideAndLeavingKeepsTheRequestArmed) {
    WallGuns* rack = Rack(kShotgun, 300);
    auto press = [&](KeyCode key) {
        In(0).PressKey(key);
        Step();
        In(0).ReleaseKey(key);
        Step();
    };
    // An armed request survives leaving the area and completes on return.
    SetScore(0, 100);
    // With 100 of 300 points this press only arms the request. Outside, 500 points and a key press
    // change nothing; back inside, the waiting request completes without a new press and leaves
    // 500 - 300 = 200.
    PressUse();
    rack->DeactivateWallGun(*eq);
    EXPECT_FALSE(rack->UI->activeSelf());
    SetScore(0, 500);
    press(KeyCode::R);
    EXPECT_EQ(Score(C(0)), 500);
    EXPECT_TRUE(rack->interacting);
    rack->ActivateWallGun(*eq);
    Step();
    EXPECT_EQ(Score(C(0)), 200);
    EXPECT_EQ(HeldIds(*eq), std::vector<std::string>{"shotgun"});

    // Either key alone buys inside, as the use button does.
    for (auto [key, gun, id] :
         {std::tuple{KeyCode::E, kRifle, "rifle"}, std::tuple{KeyCode::R, kShotgun, "shotgun"}}) {
        SCOPED_TRACE(id);
        // Each pass sells a gun that is not held: the shotgun from above gives way to the rifle,
        // then the rifle to the shotgun. The first rack still stands, but its price of 300 is out
        // of reach with 100 points.
        WallGuns* next = Rack(gun, 100);
        SetScore(0, 100);
        press(key);
        EXPECT_EQ(Score(C(0)), 0);
        EXPECT_EQ(HeldIds(*eq), std::vector<std::string>{id});
        // Left standing, this rack could also answer the next pass's key, as its price equals the
        // score set there.
        On(0, [&] { W(0).DestroyImmediate(&next->gameObject()); });
    }
}

// Device 1 fills the room's cache; device 0 buys.
class FullRoomRackTest : public WallGunsTest {
protected:
    void SetUp() override {
        // Has to come before the base SetUp, which makes the room.
        cacheBound = 30;
        WallGunsTest::SetUp();
    }
};

TEST_F(FullRoomRackTest, AGunTheRoomRefusesIsPaidBackAndTheOldGunStays) {
    WallGuns* rack = Rack(kRifle, 300);
    rack->hintText = W(0).CreateGameObject("Hint")->AddComponent<Text>();
    std::vector<Ref<GameObject>> fillers = FillTheRoom(1);
    ASSERT_FALSE(fillers.empty());
    SetScore(0, 1000);
    PressUse();
    Step(2);
    // The full 1000 is back after the refusal, and the request is disarmed, so the purchase is not
    // retried by itself once space appears.
    EXPECT_EQ(Score(C(0)), 1000);
    EXPECT_EQ(rack->hintText->text,
              "The room has no space for the Object name right now. Your 300 points are back.");
    EXPECT_FALSE(rack->interacting);
    EXPECT_EQ(HeldIds(*eq), std::vector<std::string>{"pistol"});
    EXPECT_TRUE(NoDanglingSlot(*eq->inventory));
    EXPECT_TRUE(Copies(0, "rifle").empty());
    EXPECT_EQ(Copies(1, "pistol").size(), 1u) << "the pistol is still in the room";

    // Removing the fillers makes space, and a new press then goes through: 1000 - 300 = 700.
    ASSERT_NO_FATAL_FAILURE(MakeRoom(1, fillers));
    PressUse();
    // The swap reaches device 1 with a delay, so wait for the pistol to go before checking the
    // rest.
    ASSERT_TRUE(Until([&] { return Copies(1, "pistol").empty(); }));
    EXPECT_EQ(Score(C(0)), 700);
    EXPECT_EQ(HeldIds(*eq), std::vector<std::string>{"rifle"});
    EXPECT_EQ(Copies(1, "rifle").size(), 1u);
    EXPECT_EQ(rack->hintText->text, WallGuns::kBuyHint);
}

// A turret is carried as a local copy; it becomes a room object only where it is placed.
TEST_F(WallGunsTest, ATurretRackSellsIntoFreeSlotsAndChargesNothingWithoutRoom) {
    WallGuns* rack = Rack(kTurret, 300);
    rack->hintText = W(0).CreateGameObject("Hint")->AddComponent<Text>();
    // Rack already activated once, but before hintText was set, so a second activation is needed
    // to write the hint.
    rack->ActivateWallGun(*eq);
    EXPECT_EQ(rack->hintText->text, WallGuns::kBuyHint);
    SetScore(0, 1000);
    // Two sales take 1000 to 700 to 400. The third press finds slots 0 to 2 taken by the pistol
    // and two turrets, and it leaves no armed request behind.
    for (int bought = 1; bought <= 3; ++bought) {
        SCOPED_TRACE(bought);
        PressUse();
        EXPECT_FALSE(rack->interacting);
    }
    EXPECT_EQ(Score(C(0)), 400) << "two turrets fit beside the pistol; the third press is not charged";
    EXPECT_EQ(HeldIds(*eq), (std::vector<std::string>{"pistol", "turret", "turret"}));
    EXPECT_EQ(rack->hintText->text, "No room in the hotbar for the Turret.");
    for (size_t i = 1; i < 3; ++i) {
        const GameObject& held = eq->inventory->slots[i]->item->gameObject();
        EXPECT_FALSE(held.activeSelf());
        EXPECT_EQ(held.GetComponent<net::NetworkView>()->ViewId(), 0) << "a local copy, in no room";
    }
    Step(3);
    EXPECT_TRUE(W(1).FindObjectsOfType<Turret>(true).empty()) << "no turret reached the other device";
    // Unlike the search above, this one does not ask for inactive objects, so the carried copies
    // do not count.
    EXPECT_EQ(W(0).FindObjectOfType<Turret>(), nullptr) << "none stands anywhere";
}

TEST_F(WallGunsTest, AGunWithoutGunDataIsLoggedAndSoldBesideTheHeldGuns) {
    On(0, [&] {
        // Replaces the shotgun's template with one that has an item and a network view but no gun
        // data. It must be in place before the purchase creates the object.
        W(0).Templates().Register(kShotgun, [](GameObject& root) {
            root.AddComponent<net::NetworkView>();
            auto* item = root.AddComponent<Item1>();
            item->id = "shotgun";
            item->maxAmountStack = 1;
        });
    });
    Rack(kShotgun, 100);
    SetScore(0, 100);
    PressUse();
    EXPECT_THAT(W(0).GetLog(), HasLogEntry(LogLevel::Error, "Weapon Shotgundoes not have a GunID"));
    EXPECT_EQ(Score(C(0)), 0);
    // The sale still goes through, but the pistol stays, where a gun with its data would have
    // replaced it.
    EXPECT_EQ(HeldIds(*eq), (std::vector<std::string>{"pistol", "shotgun"}));
}

TEST_F(WallGunsTest, ThePowerUpRackGrantsOnceWhileItsVisualIsActive) {
    struct Case {
        int boostType;
        const char* visual;
    };
    for (const Case& c : {Case{WallGuns::kSwordBoost, "SwordPowerUp"}, Case{WallGuns::kShieldBoost, "ShieldPowerUp"}}) {
        SCOPED_TRACE(c.visual);
        // An empty weapon name makes the rack sell the power-up chosen by boostType.
        WallGuns* rack = Rack("", 400, c.boostType);
        SetScore(0, 1000);
        PressUse();
        EXPECT_EQ(Score(C(0)), 600);
        GameObject* visual = &buyer->transform().Find(c.visual)->gameObject();
        // The second press is refused because the visual is active, so it must be showing first.
        // The score then stays at 1000 - 400 = 600.
        ASSERT_TRUE(Until([&] { return visual->activeSelf(); }));
        PressUse();
        Step(3);
        EXPECT_EQ(Score(C(0)), 600);
        EXPECT_FALSE(rack->interacting);
        On(0, [&] { W(0).DestroyImmediate(&rack->gameObject()); });
    }
}

TEST_F(WallGunsTest, ARackWithNeitherGunNorKnownPowerUpIsLoggedAndSellsNothing) {
    // Boost type 5 matches neither known power-up. The error is logged during set-up, before any
    // press, and 1000 points against a price of 100 rule out the score as the reason nothing is
    // sold.
    WallGuns* rack = Rack("", 100, 5);
    EXPECT_THAT(W(0).GetLog(), test_support::HasLogContaining(LogLevel::Error, "sells nothing"));
    SetScore(0, 1000);
    PressUse();
    Step(3);
    EXPECT_EQ(Score(C(0)), 1000);
    EXPECT_FALSE(buyer->powerUP->activeSelf());
    EXPECT_FALSE(buyer->powerUP2->activeSelf());
    EXPECT_FALSE(rack->interacting);
}

}  // namespace
