// The interaction component on the networked character: the starter gun, the gun in hand on every
// client, shots, the boosts, the use button and key R through the character.
#include "InteractionTestKit.h"
#include "identity/store/IAPsTracker.h"
#include "persistence/CloudSave.h"
#include "platform/online/OnlineServices.h"
#include "player/PlayerTestKit.h"
#include "support/LogMatchers.h"
#include "support/OnlineTestBackend.h"

using namespace interaction_test;
using player_test::PlayerRoom;
using test_support::HasLogEntry;

namespace {

// The room holds two devices: device 0 owns the character and device 1 shows a networked copy of
// it. Device indexes start at 0 but actor numbers at 1, so CopyOf(1, 1) is device 1's copy of
// device 0's character. The pointers below stay null until SpawnCharacter runs. Each test calls it
// itself, so it can change a template or a boost count before the character exists.
class CharacterEquipmentTest : public PlayerRoom {
protected:
    // The templates are registered in both worlds, since an object instantiated by name on one
    // device is also built on the other. ASSERT_NO_FATAL_FAILURE is needed around the helper
    // because a failed ASSERT only returns from the function it stands in.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Make(2));
        for (int i = 0; i < 2; ++i) {
            items_test::RegisterSlotTemplates(W(i));
            // The starter gun as the game has it: an item with its gun data.
            W(i).Templates().Register(player_test::kStarterGun, [](GameObject& root) {
                root.AddComponent<net::NetworkView>();
                auto* item = root.AddComponent<Item1>();
                item->id = "starter";
                item->maxAmountStack = 1;
                root.AddComponent<ToolStats>()->tooltype = ToolStats::ToolType::gun;
                // Id 3 matches the first entry of gunsInHandle, so this gun in the hand reads as
                // {true, false} in Models().
                root.AddComponent<GunID>()->ID = 3;
            });
        }
    }

    // Device 0's character with its hotbar, hand slot and hand; then its copy on device 1.
    void SpawnCharacter() {
        owner = Spawn(0);
        ASSERT_NE(owner, nullptr);
        World::Scope scope(W(0));
        eq = owner->testCharController.Get();
        eq->animator->SetController(EquipmentAnimator());
        hotbar = items_test::MakeInventory(W(0), nullptr, 3, "Hotbar");
        hotbar->player = &owner->transform();
        eq->inventory = hotbar;
        // The hand slot is an inventory of its own with a single slot, so a test can put a gun in
        // the hand without going through the hotbar.
        eq->otherInventory = items_test::MakeInventory(W(0), nullptr, 1, "HandSlot");
        eq->handle = owner->transform().Find("Hand");
        ASSERT_TRUE(Until([&] { return CopyOf(1, 1) != nullptr; }));
        copy = CopyOf(1, 1);
        Step(2);
    }
    // Which of a copy's two gun models (ids 3 and 7) are shown.
    static std::vector<bool> Models(ThirdPersonControllerV2* c) {
        // The order is that of gunsInHandle: index 0 is gun 3 and index 1 is gun 7. {false, true}
        // therefore means that only gun 7 is shown.
        std::vector<bool> shown;
        for (auto& gun : c->testCharController->gunsInHandle) shown.push_back(gun->gameObject().activeSelf());
        return shown;
    }
    // An object whose box faces the main camera `distance` units along its aim ray.
    GameObject* OnTheRay(const std::string& name, float distance) {
        World::Scope scope(W(0));
        GameObject* go = W(0).CreateGameObject(name);
        const Ray ray = Camera::Main(W(0))->ViewportPointToRay(glm::vec3(0.5f, 0.5f, 0.0f));
        // The box is 0.2 deep, so its centre goes 0.1 past the wanted distance to bring its near
        // face there: for 26 the centre is at 26.1 and the face at 26.
        go->transform().SetPosition(ray.GetPoint(distance + 0.1f));
        go->AddComponent<BoxCollider>(glm::vec3(0.2f));
        return go;
    }
    // The marker makes the object count as an enemy for a shot, and the counter records the name
    // of the object passed to each Interact, so an empty list means it was never hit.
    GameObject* EnemyOnTheRay(float distance) {
        GameObject* go = OnTheRay("Enemy", distance);
        go->AddComponent<UseCounter>();
        go->AddComponent<Marker<InteractionKind::Enemy>>();
        return go;
    }
    // Runs the call with device 0's world as the current one. The scope ends when the call
    // returns, so the stepping that follows happens outside it.
    void On(const std::function<void()>& call) {
        World::Scope scope(W(0));
        call();
    }

    ThirdPersonControllerV2* owner = nullptr;
    ThirdPersonControllerV2* copy = nullptr;
    TestCharacterController* eq = nullptr;
    Inventory1* hotbar = nullptr;
};

TEST_F(CharacterEquipmentTest, TheStarterGunArrivesInTheHandOneSecondAfterSpawning) {
    ASSERT_NO_FATAL_FAILURE(SpawnCharacter());
    Step(50);
    // The slot must still be empty after these steps, and the next wait has a short limit, so a
    // gun that comes too early fails here and one that comes too late fails there.
    EXPECT_FALSE(hotbar->slots[0]->item);
    ASSERT_TRUE(Until([&] { return static_cast<bool>(hotbar->slots[0]->item); }, 0.5));
    Item1* gun = hotbar->slots[0]->item.Get();
    EXPECT_EQ(gun->gameObject().TemplateName(), player_test::kStarterGun);
    // The item itself is switched off and parked at (100, 100, 100). What is seen in the hand is
    // one of the models in gunsInHandle, not this object.
    EXPECT_FALSE(gun->gameObject().activeSelf());
    EXPECT_EQ(gun->transform().GetPosition(), glm::vec3(100.0f));
    EXPECT_EQ(gun->view->OwnerActor(), C(0).LocalPlayer()->ActorNumber());

    On([&] { EXPECT_TRUE(eq->HasGun()); });
    EXPECT_TRUE(eq->hasItemHandle);
    EXPECT_TRUE(eq->animator->GetBool("hasGun"));
    EXPECT_FALSE(eq->animator->GetBool("isMele"));
    EXPECT_EQ(StateOf(*eq->animator), "RifleIdle");
    // Gun 3 is shown in the hand on both clients, though the remote copy's interaction object is off.
    EXPECT_FALSE(copy->testCharController->gameObject().activeSelf());
    EXPECT_TRUE(Until([&] { return Models(owner) == std::vector<bool>{true, false}; }));
    EXPECT_TRUE(Until([&] { return Models(copy) == std::vector<bool>{true, false}; }));
}

TEST_F(CharacterEquipmentTest, AShotPlaysTheFirstShownModelEverywhereAndHitsAnEnemyWithinItsRange) {
    ASSERT_NO_FATAL_FAILURE(SpawnCharacter());
    // The starter gun has not arrived yet at this point, so the rifle is what ends up in the hand,
    // and gun 7's model is the one shown.
    On([&] { hotbar->AddMaterial(*MakeTool(W(0), "rifle", ToolStats::ToolType::gun, 7)); });
    ASSERT_TRUE(Until([&] { return Models(copy) == std::vector<bool>{false, true}; }));
    ASSERT_EQ(Models(owner), (std::vector<bool>{false, true}));

    // Gun 7 reaches 27 units; a wall stops the shot.
    GameObject* near = EnemyOnTheRay(26.0f);
    On([&] { eq->TryInteract(false); });
    // The number logged is the index of the shown model in gunsInHandle, not its gun id: gun 7
    // stands at index 1.
    EXPECT_THAT(W(0).GetLog(), HasLogEntry(LogLevel::Info, "gunid found: 1"));
    EXPECT_THAT(near->GetComponent<UseCounter>()->users, ::testing::ElementsAre("Equipment"));
    EXPECT_TRUE(eq->isShooting);
    ASSERT_TRUE(Until([&] { return copy->GetComponent<player_test::MuzzleCallCounter>()->calls == 1; }));
    EXPECT_TRUE(copy->source->IsPlaying());
    EXPECT_EQ(copy->source->clip->Name(), "Shot7");
    // Removed so that it does not stand in the path of the next shot.
    W(0).DestroyImmediate(near);

    GameObject* beyond = EnemyOnTheRay(28.0f);
    // The wall at 5 stands before the enemy at 10. That enemy is well within gun 7's 27 units, so
    // the wall is what keeps the shot from it.
    GameObject* wall = OnTheRay("Wall", 5.0f);
    GameObject* behind = EnemyOnTheRay(10.0f);
    On([&] { eq->TryInteract(false); });
    EXPECT_TRUE(beyond->GetComponent<UseCounter>()->users.empty());
    EXPECT_TRUE(behind->GetComponent<UseCounter>()->users.empty());
    W(0).DestroyImmediate(wall);

    // The muzzle effect is kept for a later joiner; the shot sound is not.
    const int late = AddDevice();
    // SetUp covered only devices 0 and 1. A later device needs the slot templates before it joins,
    // because joining is when it builds what the room already holds.
    items_test::RegisterSlotTemplates(W(late));
    ASSERT_NO_FATAL_FAILURE(Join(late));
    ASSERT_TRUE(Until([&] { return CopyOf(late, 1) != nullptr; }));
    ThirdPersonControllerV2* lateCopy = CopyOf(late, 1);
    Step(3);
    // Two shots were fired by now, so the count is checked as at least one rather than as an exact
    // number.
    EXPECT_GE(lateCopy->GetComponent<player_test::MuzzleCallCounter>()->calls, 1);
    EXPECT_FALSE(lateCopy->source->IsPlaying());
    EXPECT_EQ(Models(lateCopy), (std::vector<bool>{false, true}));
}

TEST_F(CharacterEquipmentTest, ATurretIsShotOnlyByTheClientThatOwnsIt) {
    for (int i = 0; i < 2; ++i) {
        // Registered under the starter gun's name before the character spawns, so whatever is
        // instantiated by that name in this test is a turret with a use counter and not a gun.
        W(i).Templates().Register(player_test::kStarterGun, [](GameObject& root) {
            root.AddComponent<net::NetworkView>();
            root.AddComponent<UseCounter>();
            root.AddComponent<Marker<InteractionKind::Enemy>>();
            root.AddComponent<Marker<InteractionKind::Turret>>();
            root.AddComponent<BoxCollider>(glm::vec3(0.2f));
        });
    }
    ASSERT_NO_FATAL_FAILURE(SpawnCharacter());
    // No real gun reaches the hand here, so its state is set by hand. Both lines are needed: with
    // the flag alone and no model shown, a shot ends in "NO GUN ID FOUND".
    eq->hasGunWindows = true;
    eq->gunsInHandle[0]->gameObject().SetActive(true);
    // A temporary object gives a point on the aim ray. It is destroyed before the shot, as its own
    // collider would be in the way.
    GameObject* spot = OnTheRay("Spot", 8.0f);
    const glm::vec3 onTheRay = spot->transform().GetPosition();
    W(0).DestroyImmediate(spot);

    GameObject* theirs = nullptr;
    {
        World::Scope scope(W(1));
        C(1).Instantiate(player_test::kStarterGun, onTheRay);
    }
    ASSERT_TRUE(Until([&] {
        for (auto* view : W(0).FindObjectsOfType<net::NetworkView>()) {
            // Actor 2 is device 1. The use counter tells the turret from other networked objects,
            // and the pointer found is device 0's copy, the one its shot can meet.
            if (view->gameObject().GetComponent<UseCounter>() && view->OwnerActor() == 2)
                theirs = &view->gameObject();
        }
        return theirs != nullptr;
    }));
    On([&] { eq->TryInteract(false); });
    EXPECT_TRUE(theirs->GetComponent<UseCounter>()->users.empty());
    // The next turret is placed at the same point, so this one has to leave the ray first.
    theirs->SetActive(false);

    GameObject* mine = nullptr;
    On([&] { mine = C(0).Instantiate(player_test::kStarterGun, onTheRay); });
    ASSERT_NE(mine, nullptr);
    Step();
    On([&] { eq->TryInteract(false); });
    EXPECT_EQ(mine->GetComponent<UseCounter>()->users.size(), 1u);
}

TEST_F(CharacterEquipmentTest, TheHandSlotShowsItsGunOnceAndAnEmptySlotHidesTheModels) {
    ASSERT_NO_FATAL_FAILURE(SpawnCharacter());
    Inventory1* handSlot = eq->otherInventory.Get();
    On([&] {
        // The slot is filled directly, with nothing selected, so AttachToolToCharacter has to be
        // called afterwards for the hand to take up the rifle.
        handSlot->slots[0]->AddUnits(*MakeTool(W(0), "rifle", ToolStats::ToolType::gun, 7), 1);
        eq->AttachToolToCharacter(false);
    });
    EXPECT_TRUE(eq->hasItemHandle);
    // An item is in the hand, yet this flag stays off, which is why the last shot of this test
    // turns it on itself.
    EXPECT_FALSE(eq->hasGunWindows);
    EXPECT_EQ(StateOf(*eq->animator), "RifleIdle");
    ASSERT_TRUE(Until([&] { return Models(copy) == std::vector<bool>{false, true}; }));

    On([&] {
        // Here the slot is emptied first and the hand refreshed after. The drop in the next test
        // does it the other way round.
        handSlot->slots[0]->Clear();
        eq->AttachToolToCharacter(false);
    });
    EXPECT_FALSE(eq->hasItemHandle);
    EXPECT_EQ(Models(owner), (std::vector<bool>{false, false}));
    // A shot with no model shown goes nowhere.
    On([&] {
        eq->hasGunWindows = true;
        eq->TryInteract(false);
    });
    EXPECT_THAT(W(0).GetLog(), HasLogEntry(LogLevel::Info, "NO GUN ID FOUND"));
}

TEST_F(CharacterEquipmentTest, AHandEmptiedOfItsGunIsEmptyOnEveryCopyAndForALaterJoiner) {
    ASSERT_NO_FATAL_FAILURE(SpawnCharacter());
    // The cases start from the starter gun in slot 0, so the test waits for it to arrive before
    // the first one.
    ASSERT_TRUE(Until([&] { return static_cast<bool>(hotbar->slots[0]->item); }, 2.0));
    struct Case {
        const char* how;
        std::function<void()> empty;
    };
    const Case cases[] = {
        {"a slot without a gun selected", [&] { hotbar->SelectSlot(1); }},
        // What a drop does: the hand is refreshed, then the slot emptied.
        {"the gun dropped",
         [&] {
             // The slot still holds the gun when the hand is refreshed, and no second refresh
             // follows Clear, so the models have to disappear without one.
             eq->AttachToolToCharacter(false);
             hotbar->slots[0]->Clear();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case first brings the gun back and waits until the remote copy shows it. Without
        // that, the wait for {false, false} could be met by what the case before left behind.
        On([&] { hotbar->SelectSlot(0); });
        ASSERT_TRUE(Until([&] { return Models(copy) == std::vector<bool>{true, false}; }, 1.0));
        On(c.empty);
        EXPECT_TRUE(Until([&] { return Models(copy) == std::vector<bool>{false, false}; }, 1.0));
        EXPECT_EQ(Models(owner), (std::vector<bool>{false, false}));
    }
    const int late = AddDevice();
    items_test::RegisterSlotTemplates(W(late));
    ASSERT_NO_FATAL_FAILURE(Join(late));
    ASSERT_TRUE(Until([&] { return CopyOf(late, 1) != nullptr; }));
    Step(3);
    // The gun was shown and hidden more than once before this device joined, and it must end with
    // the last state, not with an earlier one.
    EXPECT_EQ(Models(CopyOf(late, 1)), (std::vector<bool>{false, false}));
}

TEST_F(CharacterEquipmentTest, BoostsSpendOneSaveTheNewCountAndPowerUpEveryCopy) {
    auto backend = std::make_shared<test_support::OnlineTestBackend>();
    IAPsTracker* tracker = nullptr;
    {
        World::Scope scope(W(0));
        auto& services = W(0).GetService<OnlineServices>();
        // The backend is chosen before initialising, and sign-in follows initialising. The waits
        // step the room so that these tasks can finish.
        services.UseBackend(backend);
        auto init = services.InitializeAsync();
        ASSERT_TRUE(Until([&] { return init.IsCompleted(); }));
        auto signIn = services.SignInAnonymouslyAsync();
        ASSERT_TRUE(Until([&] { return signIn.IsCompleted(); }));
        W(0).CreateGameObject("Cloud")->AddComponent<CloudSave>();
        tracker = W(0).CreateGameObject("IAPs")->AddComponent<IAPsTracker>();
        // Set before the character spawns, because the buttons are checked right after: boost 1
        // goes with the sword button, which 3 leaves visible, and boost 2 with the shield button,
        // which 0 hides.
        tracker->boost1amount = 3;
        tracker->boost2amount = 0;
    }
    ASSERT_NO_FATAL_FAILURE(SpawnCharacter());
    GameObject* sword = eq->useSwordButton.Get();
    GameObject* shield = eq->useShieldButton.Get();
    EXPECT_TRUE(sword->activeSelf());
    EXPECT_FALSE(shield->activeSelf());  // nothing to spend

    // Reads from the online service and not from the tracker, so it shows what was really saved.
    // "(none)" tells a key that was never written from one holding "0".
    auto stored = [&](const std::string& key) {
        World::Scope scope(W(0));
        auto load = W(0).GetService<OnlineServices>().LoadAsync({key});
        EXPECT_TRUE(Until([&] { return load.IsCompleted(); }));
        auto values = load.Result();
        return values.count(key) ? values[key] : std::string("(none)");
    };

    // No shield boost: the button only hides.
    shield->SetActive(true);
    On([&] { eq->UseShield(); });
    EXPECT_FALSE(shield->activeSelf());
    EXPECT_EQ(stored("iap_boost2"), "(none)");

    On([&] { eq->UseSword(); });
    // One of the three is spent, leaving 2 both in the tracker and, as text, in the store.
    EXPECT_EQ(tracker->boost1amount, 2);
    EXPECT_FALSE(sword->activeSelf());
    EXPECT_EQ(stored("iap_boost1"), "2");
    EXPECT_TRUE(
        Until([&] { return copy->testCharController->extraDamage == 2 && copy->powerUP->activeSelf(); }));
    EXPECT_EQ(eq->extraDamage, 2);
    EXPECT_FALSE(owner->powerUP2->activeSelf());

    tracker->boost2amount = 1;
    On([&] { eq->UseShield(); });
    // Spending the last one writes "0", where the refused use above wrote no key at all.
    EXPECT_EQ(stored("iap_boost2"), "0");
    EXPECT_TRUE(Until([&] { return copy->powerUP2->activeSelf(); }));
}

TEST_F(CharacterEquipmentTest, TheUseButtonAndKeyRReachTheAimedObjectThroughTheCharacter) {
    ASSERT_NO_FATAL_FAILURE(SpawnCharacter());
    GameObject* box = OnTheRay("GunBox", 6.0f);
    auto* area = box->AddComponent<ShopArea>();
    Step();
    In(0).PressKey(KeyCode::R);
    Step();
    In(0).ReleaseKey(KeyCode::R);
    // ElementsAre demands exactly this one call, so the key press asks once, with the view id of
    // the character, and no area is entered or left.
    EXPECT_THAT(area->calls, ::testing::ElementsAre("player:" + std::to_string(owner->view->ViewId())));
    // The stone goes to the same distance on the ray, and the box would stand in front of it.
    W(0).DestroyImmediate(box);

    Item1* item = nullptr;
    On([&] { item = items_test::MakeItem(W(0), "stone"); });
    GameObject* spot = OnTheRay("Spot", 6.0f);
    item->transform().SetPosition(spot->transform().GetPosition());
    item->gameObject().AddComponent<BoxCollider>(glm::vec3(0.2f));
    W(0).DestroyImmediate(spot);
    Step();
    On([&] { owner->Use(); });
    EXPECT_FALSE(item->gameObject().activeSelf());
    // The starter gun is not there yet, so the stone takes the first slot.
    EXPECT_EQ(hotbar->slots[0]->item.Get(), item);
}

}  // namespace
