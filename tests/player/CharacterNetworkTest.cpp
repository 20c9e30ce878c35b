// The character's copies across devices: the owner's and the remote copies, the remote calls and who
// may send them, later joiners, score and nickname, the skin from the profile and the fight's start.
#include "PlayerTestKit.h"
#include "support/LogMatchers.h"

using namespace player_test;
using test_support::HasLogContaining;
using test_support::HasLogEntry;

namespace {

// Each device has its own world within the one test process, and code that looks up per-world
// state uses the world in scope. The helpers therefore enter a World::Scope before they touch a
// character or its stats; a test that calls a character directly goes through On.
class CharacterNetworkTest : public PlayerRoom {
protected:
    // Device 0's character and its copy on device 1, both started.
    void SpawnOwnerAndCopy() {
        // A failed ASSERT in a helper returns from the helper alone, so tests wrap this call in
        // ASSERT_NO_FATAL_FAILURE to stop before using null pointers.
        owner = Spawn(0);
        ASSERT_NE(owner, nullptr);
        // CopyOf takes the device index, counted from 0, and the owning actor's number, counted
        // from 1: (1, 1) is device 0's character as seen on device 1. The copy has to travel
        // there, hence the wait.
        ASSERT_TRUE(Until([&] { return CopyOf(1, 1) != nullptr; }));
        copy = CopyOf(1, 1);
        Step(2);
    }
    std::vector<bool> Shown(ThirdPersonControllerV2* c) {
        std::vector<bool> shown;
        for (auto& skin : c->skins) shown.push_back(skin->gameObject().activeSelf());
        return shown;
    }
    // The scope must be entered before Instance() is called, since it decides whose stats are
    // read. Each device keeps its own Health.
    float Health(int device) {
        World::Scope scope(W(device));
        return SO_PlayerStats::Instance().PlayerStats()[CustomEnums::PlayerStats::Health]->GetStat();
    }
    template <class... A>
    void Send(ThirdPersonControllerV2* c, const std::string& method, A... args) {
        // This calls the view directly, past the checks in the character's own sending methods, so
        // a test can send bad indexes. The character passed in also picks the sender: the copy
        // sends as device 1, the owner as device 0.
        World::Scope scope(c->world());
        c->view->RPC(method, net::CallTarget::All, args...);
    }
    void On(ThirdPersonControllerV2* c, const std::function<void()>& call) {
        World::Scope scope(c->world());
        call();
    }

    // These are plain pointers into two different worlds, set by SpawnOwnerAndCopy. They do not
    // keep the characters alive, so they must not be used once the character has been destroyed.
    ThirdPersonControllerV2* owner = nullptr;
    ThirdPersonControllerV2* copy = nullptr;
};

TEST_F(CharacterNetworkTest, RemoteCopiesHideTheOwnersThingsAndNeverMoveCheckTheGroundOrFeedTheAnimator) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    ASSERT_NO_FATAL_FAILURE(SpawnOwnerAndCopy());
    // On its own device the character's camera is detached from it, while the copy's camera and
    // personal UI are switched off.
    EXPECT_EQ(owner->myCam->transform().GetParent(), nullptr);
    EXPECT_TRUE(owner->personalUI->activeSelf());
    EXPECT_TRUE(owner->GetComponent<Rigidbody>()->UseGravity());
    EXPECT_FALSE(copy->myCam->activeSelf());
    EXPECT_FALSE(copy->personalUI->activeSelf());
    EXPECT_FALSE(copy->GetComponent<Rigidbody>()->UseGravity());

    // Device 1's stick and jump button, with its copy lifted off the ground.
    copy->transform().SetPosition(glm::vec3(0, 5, 0));
    In(1).SetAxis("Vertical", 1.0f);
    In(1).PressButton("Jump");
    Step(20);
    EXPECT_EQ(copy->transform().GetPosition(), glm::vec3(0, 5, 0));
    // The copy hangs at a height of 5 and still reports being grounded, which shows that no ground
    // check ran on it.
    EXPECT_TRUE(copy->isGrounded());
    EXPECT_FALSE(copy->jumped());
    EXPECT_EQ(copy->curveT, 0.0f);
    EXPECT_EQ(copy->animator->GetFloat("MotionSpeed"), 0.0f);
    EXPECT_EQ(copy->animator->GetInteger("moveY"), 0);
    // The owner reads 1.2 without any input on device 0, so the copy's 0 means that its animator
    // was not fed, not that standing still gives 0.
    EXPECT_EQ(owner->animator->GetFloat("MotionSpeed"), 1.2f);
}

TEST_F(CharacterNetworkTest, SetSkinShowsOneLookEverywhereWithTheMaterialUnlessMinusOne) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    ASSERT_NO_FATAL_FAILURE(SpawnOwnerAndCopy());
    // The material is remembered before anything is sent, because -1 as the material must leave
    // exactly this one in place.
    const auto templateMaterial = copy->skins[2]->GetMaterial();
    Send(owner, "SetSkin", 2, -1);
    Step(3);
    for (auto* c : {owner, copy}) {
        EXPECT_EQ(Shown(c), (std::vector<bool>{false, false, true}));
    }
    EXPECT_EQ(copy->skins[2]->GetMaterial(), templateMaterial);

    Send(owner, "SetSkin", 2, 0);
    Step(3);
    // What travels is an index, and each device looks it up in its own list. Owner and copy
    // therefore end up with different material objects, and each is compared with its own
    // device's.
    EXPECT_EQ(owner->skins[2]->GetMaterial(), devicesData[0].materials[0]);
    EXPECT_EQ(copy->skins[2]->GetMaterial(), devicesData[1].materials[0]);
}

TEST_F(CharacterNetworkTest, CallsFromOtherPeersAndBadIndexesAreLoggedAndChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    ASSERT_NO_FATAL_FAILURE(SpawnOwnerAndCopy());
    const float health = Health(1);
    // Device 1 speaks for device 0's character.
    Send(copy, "SetSkin", 1, 0);
    // Power-up 1 exists, so only the sender can be the reason for refusing this call. The log
    // names actor 2, which is device 1.
    Send(copy, "ActivatePowerUp", 1);
    Send(copy, "SetGunHandle", 3);
    // The owner with indexes that name nothing.
    Send(owner, "SetSkin", 3, -1);
    Send(owner, "SetSkin", -1, -1);
    // Skin 0 exists but material 2 does not. The call is refused as a whole: had the skin been
    // applied first, the other two looks would be hidden below.
    Send(owner, "SetSkin", 0, 2);
    Send(owner, "PlayGunVFX", 2);
    Send(owner, "PlayShotSound", -1);
    Send(owner, "ActivatePowerUp", 2);
    Step(4);

    for (int device : {0, 1}) {
        SCOPED_TRACE(device);
        ThirdPersonControllerV2* c = device == 0 ? owner : copy;
        // The calls went to every device, the sender included, so both must have refused them and
        // logged it.
        EXPECT_THAT(W(device).GetLog(),
                    HasLogContaining(LogLevel::Error, "Ignored 'SetSkin' on 'Player(Clone)' from actor 2"));
        EXPECT_THAT(W(device).GetLog(), HasLogContaining(LogLevel::Error, "Ignored 'ActivatePowerUp' on"));
        EXPECT_THAT(W(device).GetLog(),
                    HasLogEntry(LogLevel::Error, "Ignored 'SetSkin'(0, 2): no such skin or material."));
        EXPECT_THAT(W(device).GetLog(),
                    HasLogEntry(LogLevel::Error, "Ignored 'PlayGunVFX' with gun index 2: no such gun in the hand."));
        EXPECT_THAT(W(device).GetLog(),
                    HasLogEntry(LogLevel::Error, "Ignored 'ActivatePowerUp'(2): no such power-up."));
        // All three looks visible is the template's state before any skin is chosen, so an
        // accepted SetSkin would show up here.
        EXPECT_EQ(Shown(c), (std::vector<bool>{true, true, true}));
        EXPECT_FALSE(c->powerUP->activeSelf());
        EXPECT_FALSE(c->powerUP2->activeSelf());
        EXPECT_EQ(c->testCharController->extraDamage, 1);
        EXPECT_FALSE(c->testCharController->gunsInHandle[0]->gameObject().activeSelf());
        EXPECT_FALSE(c->source->IsPlaying());
        EXPECT_EQ(Health(device), health);
    }

    // The senders refuse what would name nothing, before anything travels.
    On(owner, [&] {
        owner->GunVFX(5);
        owner->PlayShot(-1);
        owner->SetPowerUP(4);
    });
    // SetPowerUP checks its argument on the calling device, and this message differs from the
    // receiver's "Ignored" one above.
    EXPECT_THAT(W(0).GetLog(), HasLogEntry(LogLevel::Error, "Unknown power-up 4; nothing is sent."));
}

TEST_F(CharacterNetworkTest, GunCallsShowTheGunPlayItsEffectAndItsSound) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    ASSERT_NO_FATAL_FAILURE(SpawnOwnerAndCopy());
    On(owner, [&] {
        // AttachGun takes a gun's identifier, not its place in the hand: 7 brings up
        // gunsInHandle[1]. The two calls after it take the place, which is 1.
        owner->AttachGun(7);
        owner->GunVFX(1);
        owner->PlayShot(1);
    });
    Step(3);
    for (auto* c : {owner, copy}) {
        auto& guns = c->testCharController->gunsInHandle;
        EXPECT_FALSE(guns[0]->gameObject().activeSelf());
        EXPECT_TRUE(guns[1]->gameObject().activeSelf());
        EXPECT_EQ(guns[1]->transform().GetChild(0)->gameObject().GetComponent<ParticleSystem>()->PlayCount(), 1);
        EXPECT_EQ(c->source->clip, guns[1]->shotSound);
        EXPECT_TRUE(c->source->IsPlaying());
    }
}

TEST_F(CharacterNetworkTest, PowerUpsShowTheirVisualsAndTheShieldRaisesTheDevicesMaximumHealthUntilTheCharacterGoes) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    ASSERT_NO_FATAL_FAILURE(SpawnOwnerAndCopy());
    // A second character, owned by device 1, separates what belongs to a character from what
    // belongs to a device: its extra damage stays at 1, while the Health it shares with the copy
    // goes up.
    ThirdPersonControllerV2* second = Spawn(1, glm::vec3(3, 0, 0));
    ASSERT_TRUE(Until([&] { return CopyOf(0, 2) != nullptr; }));
    ASSERT_FLOAT_EQ(Health(0), 100.0f);

    On(owner, [&] {
        // Power-up 1 is sent twice to show that its bonus adds up: 100 + 100 + 100 = 300. Power-up
        // 0 leaves Health alone.
        owner->SetPowerUP(1);
        owner->SetPowerUP(1);
        owner->SetPowerUP(0);
    });
    // The buttons are hidden within the call itself, so this is checked before any Step.
    EXPECT_FALSE(owner->testCharController->useShieldButton->activeSelf());
    EXPECT_FALSE(owner->testCharController->useSwordButton->activeSelf());
    Step(3);
    for (int device : {0, 1}) {
        // Every character of the device reads the one Health stat: 100 + 100 % + 100 %.
        EXPECT_FLOAT_EQ(Health(device), 300.0f);
    }
    for (auto* c : {owner, copy}) {
        EXPECT_TRUE(c->powerUP->activeSelf());
        EXPECT_TRUE(c->powerUP2->activeSelf());
        EXPECT_EQ(c->testCharController->extraDamage, 2);
    }
    EXPECT_EQ(second->testCharController->extraDamage, 1);
    EXPECT_TRUE(copy->testCharController->useShieldButton->activeSelf());  // only the sender's screen

    // The character leaves: its modifiers leave the stat on every device.
    On(owner, [&] { EXPECT_TRUE(C(0).Destroy(&owner->gameObject())); });
    // The removal has to reach device 1 first. After this wait both owner and copy point to
    // destroyed characters.
    ASSERT_TRUE(Until([&] { return CopyOf(1, 1) == nullptr; }));
    Step();
    EXPECT_FLOAT_EQ(Health(0), 100.0f);
    EXPECT_FLOAT_EQ(Health(1), 100.0f);
}

TEST_F(CharacterNetworkTest, ALaterJoinerSeesTheSkinTheGunInHandThePowerUpsAndOneMuzzleEffect) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    ASSERT_NO_FATAL_FAILURE(SpawnOwnerAndCopy());
    On(owner, [&] {
        // AllBuffered makes the room keep the call for later joiners, which the plain All used by
        // the Send helper does not.
        owner->view->RPC("SetSkin", net::CallTarget::AllBuffered, 1, 1);
        // Three switches that end on gun 7 tell a kept history from a kept state: the joiner must
        // receive one gun call, not three.
        for (int gun : {7, 3, 7}) owner->AttachGun(gun);
        owner->PlayShot(1);
        owner->SetPowerUP(0);
        owner->SetPowerUP(1);
    });
    for (int shot = 0; shot < 3; ++shot) {
        On(owner, [&] { owner->GunVFX(1); });
        Step(10);
    }
    auto muzzleOf = [](ThirdPersonControllerV2* c) {
        return c->testCharController->gunsInHandle[1]->transform().GetChild(0)->gameObject().GetComponent<ParticleSystem>();
    };
    // A device present during the shots plays the effect three times, in contrast to the single
    // one the joiner gets below.
    EXPECT_EQ(muzzleOf(copy)->PlayCount(), 3);

    // The device is added after everything above has happened, so what it shows can only come from
    // what was kept for later joiners.
    const int late = AddDevice();
    ASSERT_NO_FATAL_FAILURE(Join(late));
    ASSERT_TRUE(Until([&] { return CopyOf(late, 1) != nullptr; }));
    Step(3);
    ThirdPersonControllerV2* seen = CopyOf(late, 1);
    EXPECT_EQ(Shown(seen), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(seen->skins[1]->GetMaterial(), devicesData[static_cast<size_t>(late)].materials[1]);
    EXPECT_FALSE(seen->testCharController->gunsInHandle[0]->gameObject().activeSelf());
    EXPECT_TRUE(seen->testCharController->gunsInHandle[1]->gameObject().activeSelf());
    EXPECT_TRUE(seen->powerUP->activeSelf());
    EXPECT_TRUE(seen->powerUP2->activeSelf());
    EXPECT_EQ(seen->testCharController->extraDamage, 2);
    // The late device has its own Health stat, raised by the one shield: 100 + 100 % = 200.
    EXPECT_FLOAT_EQ(Health(late), 200.0f);
    EXPECT_EQ(muzzleOf(seen)->PlayCount(), 1);
    EXPECT_EQ(seen->GetComponent<MuzzleCallCounter>()->calls, 1);  // the newest shot only, not one per shot
    EXPECT_EQ(seen->GetComponent<MuzzleCallCounter>()->gunCalls, 1) << "the gun in hand now, not every switch";
    EXPECT_FALSE(seen->source->IsPlaying());  // shot sounds are not kept for later joiners
}

TEST_F(CharacterNetworkTest, TheNicknameIsTheProfileNameOrPlayerAndTheActorNumber) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    // The name is set before the character is spawned. The second profile is given none, so actor
    // 2 falls back to "Player2".
    profiles[0]->playerName = "Ana";
    ASSERT_NE(Spawn(0), nullptr);
    ASSERT_NE(Spawn(1), nullptr);
    ASSERT_TRUE(Until([&] {
        auto* room = C(0).CurrentRoom();
        return room->GetPlayer(2)->NickName() == "Player2" && room->GetPlayer(1)->NickName() == "Ana";
    }));
    EXPECT_EQ(C(1).CurrentRoom()->GetPlayer(1)->NickName(), "Ana");
    EXPECT_EQ(C(1).CurrentRoom()->GetPlayer(1)->Score(), 0);
    // The argument is evaluated before On runs the lambda, so the lambda already sees the new
    // owner: actor 2's own character on device 1.
    On(owner = CopyOf(1, 2), [&] { owner->AddScore(100); });
    EXPECT_TRUE(Until([&] { return C(0).CurrentRoom()->GetPlayer(2)->Score() == 100; }));
}

TEST_F(CharacterNetworkTest, TheProfilesSkinIsAnnouncedWithItsMaterialWhenTheCharacterKnowsIt) {
    ASSERT_NO_FATAL_FAILURE(Make(3));
    profiles[0]->characterSelected = 2;
    profiles[0]->materialSkin = devicesData[0].materials[1];
    profiles[1]->characterSelected = 1;
    // This material is in no character's list, so there is no index to announce. The skin is sent
    // without one, and other devices keep the "Template" material on it.
    profiles[1]->materialSkin = Material::Create("Unknown");
    ThirdPersonControllerV2* known = Spawn(0);
    ThirdPersonControllerV2* unknown = Spawn(1, glm::vec3(3, 0, 0));
    ThirdPersonControllerV2* none = Spawn(2, glm::vec3(-3, 0, 0));
    ASSERT_TRUE(known && unknown && none);
    ASSERT_TRUE(Until([&] { return CopyOf(2, 1) && CopyOf(2, 2); }));
    // The copies can exist before their skin calls have arrived, so a few more steps are allowed.
    Step(3);
    EXPECT_THAT(W(0).GetLog(), HasLogEntry(LogLevel::Info, "Skin + material"));
    EXPECT_THAT(W(1).GetLog(), HasLogEntry(LogLevel::Info, "Skin only"));
    ThirdPersonControllerV2* knownThere = CopyOf(2, 1);
    ThirdPersonControllerV2* unknownThere = CopyOf(2, 2);
    EXPECT_EQ(Shown(knownThere), (std::vector<bool>{false, false, true}));
    // Device 0 chose its own materials[1]; device 2 shows the entry at the same index of its own
    // list.
    EXPECT_EQ(knownThere->skins[2]->GetMaterial(), devicesData[2].materials[1]);
    EXPECT_EQ(Shown(unknownThere), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(unknownThere->skins[1]->GetMaterial()->name, "Template");
    EXPECT_EQ(Shown(none), (std::vector<bool>{true, true, true}));  // no skin chosen: the template's look
}

TEST_F(CharacterNetworkTest, TheStartButtonClosesAndHidesTheRoomOnceAndOnlyOnTheMaster) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    ASSERT_NO_FATAL_FAILURE(SpawnOwnerAndCopy());
    ThirdPersonControllerV2* guest = Spawn(1);
    On(guest, [&] { guest->StartGameWaves(); });
    // The steps give a wrongly sent change time to arrive, so that the two checks after them mean
    // something.
    Step(3);
    EXPECT_TRUE(C(0).CurrentRoom()->IsOpen());
    EXPECT_TRUE(C(0).CurrentRoom()->IsVisible());

    On(owner, [&] { owner->StartGameWaves(); });
    // The change is awaited on device 1, which shows that it reached the other peer and not just
    // the master that made it.
    ASSERT_TRUE(Until([&] { return !C(1).CurrentRoom()->IsOpen() && !C(1).CurrentRoom()->IsVisible(); }));
    EXPECT_THAT(W(0).GetLog(), HasLogEntry(LogLevel::Info, "Room is now locked."));

    // A second press neither reopens the room nor starts anything again.
    On(owner, [&] {
        // The room is reopened by hand so that a second press which closed it again would be
        // noticed.
        C(0).CurrentRoom()->SetIsOpen(true);
        owner->StartGameWaves();
    });
    ASSERT_TRUE(Until([&] { return C(1).CurrentRoom()->IsOpen(); }));
    Step(3);
    EXPECT_TRUE(C(0).CurrentRoom()->IsOpen());
    int locked = 0;
    // The log keeps the entry from the first press, so exactly one such entry means that the
    // second press did not lock the room again.
    for (const auto& entry : W(0).GetLog().Entries()) locked += entry.text == "Room is now locked." ? 1 : 0;
    EXPECT_EQ(locked, 1);
}

TEST_F(CharacterNetworkTest, TheUseButtonTellsTheListenersWhichCharacterPressedIt) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    ASSERT_NO_FATAL_FAILURE(SpawnOwnerAndCopy());
    std::vector<int> heard;
    On(owner, [&] {
        // The event is a static member, yet its listeners belong to the world in scope, so the
        // copy's press on device 1 is not heard here. The second argument is the key by which the
        // listener is removed.
        ThirdPersonControllerV2::OnInteractDungeon.Add([&](int viewId) { heard.push_back(viewId); }, this);
        owner->Use();
    });
    On(copy, [&] { copy->Use(); });  // device 1 has no listener
    EXPECT_EQ(heard, std::vector<int>{owner->view->ViewId()});
    // The listener refers to the local vector, so it has to go before the test returns, and under
    // the same world as when it was added.
    On(owner, [&] { ThirdPersonControllerV2::OnInteractDungeon.RemoveOwner(this); });
}

TEST_F(CharacterNetworkTest, TheStarterGunArrivesHiddenOneSecondAfterTheStart) {
    ASSERT_NO_FATAL_FAILURE(Make(2));
    ASSERT_NO_FATAL_FAILURE(SpawnOwnerAndCopy());
    auto guns = [&](int device) {
        int count = 0;
        // Passing true includes inactive objects, without which the gun, hidden on arrival, would
        // not be counted.
        for (auto* gun : W(device).FindObjectsOfType<GunID>(true)) count += gun->gameObject().TemplateName() == kStarterGun;
        return count;
    };
    EXPECT_EQ(guns(0), 0);
    Step(56);  // about 0.9 s after the start
    EXPECT_EQ(guns(0), 0);
    // These ten steps carry the time past the one-second mark; together with the check before them
    // they bracket the moment the gun appears.
    Step(10);
    ASSERT_EQ(guns(0), 1);
    for (auto* gun : W(0).FindObjectsOfType<GunID>(true)) {
        if (gun->gameObject().TemplateName() == kStarterGun) {
            EXPECT_FALSE(gun->gameObject().activeSelf());
            EXPECT_EQ(gun->transform().GetPosition(), glm::vec3(100.0f));
        }
    }
    // The gun is a networked object, so device 1 receives its copy a little later.
    EXPECT_TRUE(Until([&] { return guns(1) == 1; }));
}

// A room whose cache is full when the character starts refuses the starter gun; it is asked for again
// until the room has space, so that the player is never left without a gun to earn points with.
TEST_F(CharacterNetworkTest, AStarterGunTheFullRoomRefusesIsAskedForAgainUntilItIsKept) {
    // The bound is set before Make creates the room, and a small one can be filled with few
    // objects.
    cacheBound = 40;
    ASSERT_NO_FATAL_FAILURE(Make(2));
    ASSERT_NO_FATAL_FAILURE(SpawnOwnerAndCopy());
    std::vector<Ref<GameObject>> fillers = test_support::FillRoomCache(*room, 1);
    ASSERT_FALSE(fillers.empty());
    auto guns = [&](int device) {
        int count = 0;
        for (auto* gun : W(device).FindObjectsOfType<GunID>(true)) count += gun->gameObject().TemplateName() == kStarterGun;
        return count;
    };
    // One and a half seconds, converted to steps, covers the first request at about 1 s but ends
    // before the next one a second later.
    Step(static_cast<int>(1.5 / room->dt));
    EXPECT_EQ(guns(0), 0);
    EXPECT_THAT(W(0).GetLog(), HasLogContaining(LogLevel::Warning, "asked for again in 1 s"));

    test_support::FreeRoomCache(*room, 1, fillers);
    // The longer limit leaves time for further requests, which come a second apart. The single gun
    // on device 0 then shows that refused attempts left no extra ones behind.
    ASSERT_TRUE(Until([&] { return guns(1) == 1; }, 5.0));
    EXPECT_EQ(guns(0), 1);
}

}  // namespace
