// The random gun box: paid rolls, the changing displays, taking or losing the rolled gun, and the
// move to the next position on every client.
#include "ShopsTestKit.h"
#include "waves/shops/RandomGunBox.h"

namespace {

using namespace shops_test;

// MakeBoxRoom creates the points in this order, and the box counts them by index: index 0 is where
// it starts, index 1 is the second. With two points the move wraps around, so a second move brings
// it back here.
const glm::vec3 kFirstPosition{5, 0, 5};
const glm::vec3 kSecondPosition{-5, 0, 5};
constexpr int kPrice = 950;

// Built once and shared by the boxes of all devices. It holds states only, so each box's Animator
// still plays on its own.
inline std::shared_ptr<const AnimatorController> BoxAnimator() {
    static auto controller = [] {
        auto c = std::make_shared<AnimatorController>("Box");
        c->AddState("Idle", 1.0f, true);
        c->AddState(RandomGunBox::kOpenState, 0.5f, false);
        // The event bears the name of the box's MoveBoxPosition method. The move is thus driven by
        // the closing animation: a box that never closes never moves on.
        c->AddState(RandomGunBox::kCloseState, 0.5f, false).AddEvent(0.9f, "MoveBoxPosition");
        return c;
    }();
    return controller;
}

// What a box is authored with; the network template uses the default.
struct BoxAuthoring {
    // Display i stands for weapon i, and the rolled gunIndex picks from both lists. Index 0 is the
    // rifle and index 1 the shotgun; RolledId relies on this order.
    std::vector<std::string> displays = {"RifleDisplay", "ShotgunDisplay"};
    std::vector<std::string> weapons = {kRifle, kShotgun};
};

// Serves two callers: the network template of MakeBoxRoom, and the authoring test, which builds
// the box by hand on an inactive object.
inline void BuildBox(GameObject& root, const BoxAuthoring& authoring) {
    World& w = root.world();
    root.AddComponent<net::NetworkView>();
    root.AddComponent<Animator>(BoxAnimator());
    auto* roll = root.AddComponent<AudioSource>();
    auto* once = root.AddComponent<AudioSource>();
    // With play on awake, the later check that the roll sound plays after a paid press would prove
    // nothing.
    roll->playOnAwake = once->playOnAwake = false;
    roll->clip = AudioClip::Create("Roll", 4410, 1, 44100);
    once->clip = AudioClip::Create("Open", 4410, 1, 44100);
    auto* box = root.AddComponent<RandomGunBox>();
    box->prefabsToSpawn = authoring.displays;
    box->weapons = authoring.weapons;
    box->pointsPrice = kPrice;
    box->randomSoundManage = roll;
    box->source = once;
    box->UI = w.CreateGameObject("BoxPanel", &root.transform());
    box->priceText = box->UI->AddComponent<Text>();
}

class RandomGunBoxTest : public ShopRoom {
protected:
    // Points and templates are set up on every device before the box is instantiated, because each
    // device builds its copy from its own templates and looks up its own points. The ASSERT macros
    // here only leave this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE. Without
    // positions, no points are created.
    void MakeBoxRoom(int devices, bool positions = true) {
        ASSERT_NO_FATAL_FAILURE(MakeShops(devices));
        for (int i = 0; i < devices; ++i) {
            World::Scope scope(W(i));
            if (positions) {
                for (glm::vec3 at : {kFirstPosition, kSecondPosition}) {
                    GameObject* point = W(i).CreateGameObject("BoxPosition");
                    point->SetTag("BoxPosition");
                    point->transform().SetPosition(at);
                }
            }
            // The displays are bare objects without a network view. Each device has its own
            // copies, so showing one on a device shows nothing on the others.
            W(i).Templates().Register("RifleDisplay", [](GameObject&) {});
            W(i).Templates().Register("ShotgunDisplay", [](GameObject&) {});
            W(i).Templates().Register("RandomGunBox", [](GameObject& root) { BuildBox(root, BoxAuthoring{}); });
        }
        for (int i = 0; i < devices; ++i) {
            buyers.push_back(SpawnBuyer(i));
            ASSERT_NE(buyers.back(), nullptr);
        }
        // Device 0 created the room, so it is the master and the box is a room object under its
        // control, not a player's.
        On(0, [&] { C(0).InstantiateRoomObject("RandomGunBox", kFirstPosition); });
        ASSERT_TRUE(Until([&] {
            for (int i = 0; i < devices; ++i) {
                if (!W(i).FindObjectOfType<RandomGunBox>()) return false;
            }
            return true;
        }));
        // Runs after the wait, so no entry is null. Entry i is device i's own copy of the one
        // networked box.
        for (int i = 0; i < devices; ++i) boxes.push_back(W(i).FindObjectOfType<RandomGunBox>());
    }
    TestCharacterController* Eq(int i) { return buyers[static_cast<size_t>(i)]->testCharController.Get(); }
    // Calls the box directly instead of walking the character up to it. Once is enough for several
    // rolls: tests press again after the box has moved without entering anew.
    void Enter(int i) { boxes[static_cast<size_t>(i)]->ActivateWallGun(*Eq(i)); }
    // No frame passes here. Whatever a test checks straight after a press happened within the call
    // itself, before any network answer.
    void Press(int i) {
        On(i, [&] { buyers[static_cast<size_t>(i)]->Use(); });
    }
    // The shown display copy's index, or -1.
    static int Shown(const RandomGunBox& box) {
        for (size_t i = 0; i < box.spawnedObjects.size(); ++i) {
            if (box.spawnedObjects[i]->activeSelf()) return static_cast<int>(i);
        }
        return -1;
    }
    static std::string State(const RandomGunBox& box) { return StateOf(*box.animator); }
    // A roll on device 0, started by a paid press, run to its end.
    void RollToTheEnd() {
        Press(0);
        ASSERT_FALSE(boxes[0]->isFinished);
        ASSERT_TRUE(Until([&] { return boxes[0]->isGunSpawned; }));
    }

    // Turns seconds into frames of 1/64 s, rounded to the nearest: 4.5 s is 288 frames, and 0.6 s
    // is 38.4, so 38.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 64.0f + 0.5f)); }
    // The key must be down while the frame runs, so unlike Press this takes one step. The release
    // is not stepped here.
    void PressKey(int i, KeyCode key) {
        In(i).PressKey(key);
        Step();
        In(i).ReleaseKey(key);
    }
    // Device i's rolled gun, shown and waiting to be taken.
    bool Waiting(int i) const {
        const RandomGunBox& box = *boxes[static_cast<size_t>(i)];
        return box.isGunSpawned && !box.gunTaken && box.latestObject;
    }
    // Gives the item's id, which differs from the template name: the template "Rifle" makes an
    // item with the id "rifle".
    static std::string RolledId(const RandomGunBox& box) { return box.gunIndex == 0 ? "rifle" : "shotgun"; }
    // Compares exactly, without a tolerance, so a box still short of its point on any device
    // counts as not there.
    bool AllAt(glm::vec3 position) {
        for (RandomGunBox* box : boxes) {
            if (box->transform().GetPosition() != position) return false;
        }
        return true;
    }

    std::vector<ThirdPersonControllerV2*> buyers;
    std::vector<RandomGunBox*> boxes;
};

// Follows one full round on two devices: the idle box, the paid roll on device 0, the free taking,
// and the move with its reset.
TEST_F(RandomGunBoxTest, APaidRollChangesTheDisplaysAndTheTakenGunMovesTheBoxOnEverywhere) {
    ASSERT_NO_FATAL_FAILURE(MakeBoxRoom(2));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(boxes[i]->transform().GetPosition(), kFirstPosition);
        ASSERT_EQ(boxes[i]->spawnedObjects.size(), 2u);
        EXPECT_EQ(boxes[i]->spawnedObjects[0]->transform().GetPosition(), kFirstPosition + glm::vec3(0, 1.5f, 0));
        EXPECT_EQ(boxes[i]->spawnedObjects[0]->transform().GetLocalScale(), glm::vec3(1.0f / 6.5f));
        EXPECT_FALSE(boxes[i]->UI->activeSelf());
        Enter(i);
        EXPECT_EQ(boxes[i]->priceText->text, "950 points");
    }
    // Device 1's player names itself at the box (key R): no roll starts for free anywhere.
    On(1, [&] { buyers[1]->SetInteractingPlayer(*boxes[1]); });
    const int named = buyers[1]->view->ViewId();
    ASSERT_TRUE(Until([&] { return boxes[0]->interactingPlayerViewID == named && boxes[1]->interactingPlayerViewID == named; }));
    // Gives a roll wrongly started by the naming a few frames to show itself before the checks.
    Step(5);
    EXPECT_TRUE(boxes[1]->isFinished);
    EXPECT_EQ(State(*boxes[1]), "Idle");

    // 2000 pays for two rolls. After the first, 1050 is left, so a wrong second charge would go
    // through and show as 100.
    SetScore(0, 2000);
    Step();
    Press(0);
    EXPECT_EQ(Score(C(0)), 2000 - kPrice);
    ASSERT_FALSE(boxes[0]->isFinished);
    EXPECT_TRUE(boxes[0]->randomSoundManage->IsPlaying());
    // The display changes every 0.12 s after a 0.5 s stillness; a press meanwhile costs nothing.
    std::vector<int> changes;
    int last = Shown(*boxes[0]);
    int frame = 0;
    // The cap keeps a roll that never ends from hanging the test; the frame count below then
    // fails.
    while (!boxes[0]->isGunSpawned && frame < 400) {
        Step();
        ++frame;
        // Frame 10 lies within the opening stillness of 32 frames, and leaves time for the opening
        // to reach device 1 as well.
        if (frame == 10) {
            Press(0);
            EXPECT_EQ(Score(C(0)), 2000 - kPrice);
            for (RandomGunBox* box : boxes) EXPECT_EQ(State(*box), RandomGunBox::kOpenState);
        }
        const int shown = Shown(*boxes[0]);
        // The -1 at the end of the roll, when the cycling copies are hidden, is not counted as a
        // change.
        if (shown != -1 && shown != last) {
            changes.push_back(frame);
            last = shown;
        }
    }
    // 4.2 s times 64 is 268.8, so frame 269 is the first at or beyond it.
    EXPECT_EQ(frame, 269);  // the first frame past 4.2 s at 1/64 s
    // The stillness takes 32 frames, and 0.12 s is 7.68 frames, so 8 whole ones. Changes fall on
    // frames 40, 48 and so on up to 264, which makes 29; the next would be 272, after the end.
    ASSERT_EQ(changes.size(), 29u);
    for (size_t i = 0; i < changes.size(); ++i) EXPECT_EQ(changes[i], 40 + 8 * static_cast<int>(i));
    EXPECT_TRUE(boxes[1]->isFinished);  // the roll itself is the roller's alone
    const int rolled = boxes[0]->gunIndex;
    // The rolled gun is shown by an object of its own, latestObject, not by one of the cycling
    // copies.
    EXPECT_EQ(Shown(*boxes[0]), -1);
    GameObject* shown = boxes[0]->latestObject.Get();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_EQ(shown->GetName(), boxes[0]->prefabsToSpawn[static_cast<size_t>(rolled)] + "(Clone)");
    EXPECT_EQ(shown->transform().GetPosition(), kFirstPosition + glm::vec3(0, 1.5f, 0));

    // Taking it is free: the score still covers the price, but the roll was paid already.
    const std::string gunId = rolled == 0 ? "rifle" : "shotgun";
    Press(0);
    EXPECT_EQ(Score(C(0)), 2000 - kPrice);
    EXPECT_TRUE(boxes[0]->gunTaken);
    EXPECT_FALSE(shown->activeSelf());
    // The hotbar has three slots, yet the pistol is gone: a new gun replaces the one held instead
    // of taking a free slot.
    EXPECT_EQ(HeldIds(*Eq(0)), std::vector<std::string>{gunId});
    // The gun taken is a networked object owned by the taker. It is inactive because it lies in
    // the hotbar.
    std::vector<GameObject*> gun = Copies(0, gunId);
    ASSERT_EQ(gun.size(), 1u);
    EXPECT_FALSE(gun[0]->activeSelf());
    EXPECT_EQ(gun[0]->GetComponent<net::NetworkView>()->OwnerActor(), C(0).LocalPlayer()->ActorNumber());
    // The closing animation moves the box on, on every client.
    ASSERT_TRUE(Until([&] {
        return boxes[0]->transform().GetPosition() == kSecondPosition &&
               boxes[1]->transform().GetPosition() == kSecondPosition;
    }));
    // The move also clears the named player and carries the displays along, so the box is ready
    // for the next roll.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(boxes[i]->currentBoxPos, 1);
        EXPECT_EQ(boxes[i]->interactingPlayerViewID, -1);
        EXPECT_EQ(boxes[i]->spawnedObjects[1]->transform().GetPosition(), kSecondPosition + glm::vec3(0, 1.5f, 0));
    }
    EXPECT_FALSE(boxes[0]->isGunSpawned);
    EXPECT_FALSE(boxes[0]->gunTaken);
}

TEST_F(RandomGunBoxTest, ARollNeedsThePriceAndAnUntakenGunIsGoneAfterFiveSeconds) {
    ASSERT_NO_FATAL_FAILURE(MakeBoxRoom(1));
    Enter(0);
    // One point short, 949, must start nothing; exactly 950 is enough below and leaves 0.
    SetScore(0, kPrice - 1);
    Step();
    Press(0);
    Step(3);
    EXPECT_TRUE(boxes[0]->isFinished);
    EXPECT_EQ(Score(C(0)), kPrice - 1);
    EXPECT_EQ(State(*boxes[0]), "Idle");

    SetScore(0, kPrice);
    Step();
    ASSERT_NO_FATAL_FAILURE(RollToTheEnd());
    EXPECT_EQ(Score(C(0)), 0);
    // Held as a reference, not a pointer, so that it can be asked after the destruction whether
    // the object still exists.
    Ref<GameObject> shown = boxes[0]->latestObject;
    // Five seconds are 320 frames. The gun is still there after the last of them and goes on the
    // next one.
    Step(static_cast<int>(5.0f * 64));
    EXPECT_TRUE(shown);
    Step();
    EXPECT_THAT(W(0).GetLog(), HasLogEntry(LogLevel::Info, "Destroying gun"));
    EXPECT_FALSE(shown);
    EXPECT_EQ(HeldIds(*Eq(0)), std::vector<std::string>{"pistol"});
    ASSERT_TRUE(Until([&] { return boxes[0]->transform().GetPosition() == kSecondPosition; }));
    EXPECT_FALSE(boxes[0]->isGunSpawned);
}

TEST_F(RandomGunBoxTest, EachRolledGunWaitsItsFullTimeWhateverTheLastOneWaited) {
    ASSERT_NO_FATAL_FAILURE(MakeBoxRoom(2));
    Enter(0);
    SetScore(0, 2 * kPrice);
    Step();
    ASSERT_NO_FATAL_FAILURE(RollToTheEnd());
    // Uses up four of the first gun's five seconds. If the wait carried over, the second gun would
    // be gone after one second.
    StepSeconds(4.0f);
    Press(0);
    ASSERT_TRUE(boxes[0]->gunTaken);
    ASSERT_TRUE(Until([&] { return AllAt(kSecondPosition); }));

    ASSERT_NO_FATAL_FAILURE(RollToTheEnd());
    StepSeconds(4.5f);
    EXPECT_TRUE(Waiting(0)) << "the first gun's four seconds do not count against the second";
    for (RandomGunBox* box : boxes) EXPECT_EQ(State(*box), RandomGunBox::kOpenState);
    // Together with the 4.5 s before, this makes 288 + 38 = 326 frames, just past the limit of
    // 320.
    StepSeconds(0.6f);
    EXPECT_FALSE(Waiting(0));
    EXPECT_EQ(boxes[0]->latestObject.Get(), nullptr);
    // The second move wraps around to the first of the two points.
    ASSERT_TRUE(Until([&] { return AllAt(kFirstPosition); })) << "gone, it closes the box everywhere";
}

// Devices 1 and 2 roll at once; device 0, the master, opens and closes the box for both.
TEST_F(RandomGunBoxTest, PlayersRollingAtOnceEachGetTheGunTheyPaidFor) {
    ASSERT_NO_FATAL_FAILURE(MakeBoxRoom(3));
    for (int i = 1; i < 3; ++i) {
        Enter(i);
        SetScore(i, 2000);
    }
    Step();
    Press(1);
    Press(2);
    // The rolls run separately on their own devices and may end with different guns, so both are
    // waited for.
    ASSERT_TRUE(Until([&] { return Waiting(1) && Waiting(2); }));
    for (RandomGunBox* box : boxes) EXPECT_EQ(State(*box), RandomGunBox::kOpenState);
    const std::string first = RolledId(*boxes[1]);
    const std::string second = RolledId(*boxes[2]);

    Press(1);
    EXPECT_EQ(HeldIds(*Eq(1)), std::vector<std::string>{first});
    EXPECT_EQ(boxes[1]->latestObject.Get(), nullptr) << "the taken gun's display is gone, not left behind";
    // The closing state lasts half a second, so a box wrongly closed by the first taking would
    // have moved by now.
    StepSeconds(1.0f);
    for (RandomGunBox* box : boxes) {
        EXPECT_EQ(State(*box), RandomGunBox::kOpenState) << "open while another paid gun waits";
        EXPECT_EQ(box->transform().GetPosition(), kFirstPosition);
    }
    ASSERT_TRUE(Waiting(2));

    Press(2);
    EXPECT_EQ(HeldIds(*Eq(2)), std::vector<std::string>{second});
    // With the last paid gun taken, nothing holds the box open any more and it closes for
    // everyone.
    ASSERT_TRUE(Until([&] { return AllAt(kSecondPosition); }));
    for (int i = 1; i < 3; ++i) EXPECT_EQ(Score(C(i)), 2000 - kPrice) << "one roll each, taking is free";
    // The pistols they replaced left the room: only device 0's is left anywhere.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Copies(i, "pistol").size(), 1u) << i;
}

TEST_F(RandomGunBoxTest, OnlyTheMasterClosesTheBoxAndAMoveKeepsAPaidGunWaiting) {
    ASSERT_NO_FATAL_FAILURE(MakeBoxRoom(3));
    Enter(2);
    SetScore(2, kPrice);
    Step();
    Press(2);
    ASSERT_TRUE(Until([&] { return Waiting(2); }));

    // Device 1 never rolled: its close is refused everywhere.
    On(1, [&] {
        boxes[1]->view->RPC("PlayBoxAnimation", net::CallTarget::All, std::string(RandomGunBox::kCloseState));
    });
    StepSeconds(1.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(State(*boxes[i]), RandomGunBox::kOpenState) << i;
        EXPECT_THAT(W(i).GetLog(), test_support::HasLogContaining(LogLevel::Error, "who has no roll open"))
            << i;
    }
    ASSERT_TRUE(Waiting(2));

    // Should the box move on under it anyway, the paid gun goes along and waits its full time again.
    StepSeconds(3.0f);
    // Called by hand on each device, in place of the event of the closing animation, which would
    // do it locally.
    for (int i = 0; i < 3; ++i) On(i, [&] { boxes[i]->MoveBoxPosition(); });
    // The gun has now waited about four seconds before the move and four after it. It can still be
    // there only if the move restarted its five seconds.
    StepSeconds(4.0f);
    ASSERT_TRUE(Waiting(2));
    EXPECT_EQ(boxes[2]->latestObject->transform().GetPosition(), kSecondPosition + glm::vec3(0, 1.5f, 0));
    Press(2);
    EXPECT_EQ(HeldIds(*Eq(2)), std::vector<std::string>{RolledId(*boxes[2])});
    EXPECT_EQ(Score(C(2)), 0);
}

TEST_F(RandomGunBoxTest, ATakeThatFailsKeepsTheGunWaitingAndTellsThePlayerWhy) {
    ASSERT_NO_FATAL_FAILURE(MakeBoxRoom(2));
    RandomGunBox* box = boxes[0];
    box->hintText = W(0).CreateGameObject("Hint")->AddComponent<Text>();
    Enter(0);
    EXPECT_EQ(box->hintText->text, RandomGunBox::kRollHint);
    // The roll leaves 1900, enough for two more, so a failed or repeated taking that charged again
    // would be noticed.
    SetScore(0, 3 * kPrice);
    Step();
    ASSERT_NO_FATAL_FAILURE(RollToTheEnd());
    EXPECT_EQ(box->hintText->text, RandomGunBox::kTakeHint);
    const std::string rolled = box->weapons[static_cast<size_t>(box->gunIndex)];
    Inventory1* hotbar = Eq(0)->inventory.Get();
    // Each case breaks one thing, expects its message while the gun goes on waiting, and mends it
    // before the next. No frame passes in the loop, so the five seconds do not run down.
    struct Case {
        const char* what;
        std::function<void()> breakIt, mendIt;
        const char* told;
    };
    std::vector<Item1*> stones;
    const std::vector<Case> cases = {
        {"no hotbar", [&] { Eq(0)->inventory = nullptr; }, [&] { Eq(0)->inventory = hotbar; },
         "You have no hotbar to carry it. The gun waits."},
        {"a full hotbar without a gun to swap",
         [&] {
             // Three stones fill all three slots and the pistol is gone, so there is neither a
             // free slot nor a gun to swap. Mending clears only the last slot, which is why the
             // final hotbar reads stone, stone, gun.
             hotbar->slots[0]->Clear();
             for (int k = 0; k < 3; ++k) {
                 stones.push_back(items_test::MakeItem(W(0), "stone", 1, 1, false));
                 hotbar->AddMaterial(*stones.back());
             }
         },
         [&] { hotbar->slots[2]->Clear(); }, "No room in the hotbar for the "},
        {"a gun template that makes no item",
         [&] {
             // This template makes a networked object without an Item1, so there is nothing to put
             // in the hotbar.
             W(0).Templates().Register("Broken", [](GameObject& r) { r.AddComponent<net::NetworkView>(); });
             box->weapons[static_cast<size_t>(box->gunIndex)] = "Broken";
         },
         [&] { box->weapons[static_cast<size_t>(box->gunIndex)] = rolled; }, "is no item template"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        On(0, c.breakIt);
        Press(0);
        EXPECT_TRUE(Waiting(0));
        EXPECT_THAT(box->hintText->text, testing::HasSubstr(c.told));
        EXPECT_EQ(Score(C(0)), 2 * kPrice);
        EXPECT_EQ(State(*boxes[1]), RandomGunBox::kOpenState) << "still open for it on the other device";
        On(0, c.mendIt);
    }
    Press(0);
    EXPECT_FALSE(Waiting(0));
    EXPECT_TRUE(box->gunTaken);
    EXPECT_EQ(HeldIds(*Eq(0)), (std::vector<std::string>{"stone", "stone", RolledId(*box)}));
    EXPECT_EQ(Score(C(0)), 2 * kPrice);
}

// In a room of two with a small cache, device 1 rolls once and its gun waits; then device 0, the master
// that controls the box, fills the room's cache. Device 1's box; the fillers in `fillers`.
class FullRoomGunBoxTest : public RandomGunBoxTest {
protected:
    // Returns null when the room could not be set up. It returns a value, so it cannot use the
    // ASSERT macros and checks HasFatalFailure instead; callers must also test HasFailure, since
    // the later checks here do not stop it.
    RandomGunBox* RollThenFillTheRoom() {
        // Set before MakeBoxRoom, which creates the room and its configuration.
        cacheBound = 40;
        MakeBoxRoom(2);
        if (HasFatalFailure()) return nullptr;
        RandomGunBox* box = boxes[1];
        box->hintText = W(1).CreateGameObject("Hint")->AddComponent<Text>();
        Enter(1);
        SetScore(1, kPrice);
        Step();
        Press(1);
        EXPECT_TRUE(Until([&] { return Waiting(1); }));
        // Filled only once the gun waits, so that the taking is what meets the full room, not the
        // set-up or the roll.
        fillers = FillTheRoom(0);
        EXPECT_FALSE(fillers.empty());
        return box;
    }
    std::vector<Ref<GameObject>> fillers;
};

TEST_F(FullRoomGunBoxTest, AGunTheFullRoomRefusesWaitsAgainKeepsTheOldGunAndIsTakenOnceThereIsRoom) {
    RandomGunBox* box = RollThenFillTheRoom();
    ASSERT_TRUE(box && !HasFailure());
    const std::string rolled = RolledId(*box);
    Inventory1& hotbar = *Eq(1)->inventory;
    // Keeps the very item, so the test can tell the old pistol put back from a new one with the
    // same id.
    Ref<Item1> pistol = hotbar.slots[0]->item;
    StepSeconds(2.0f);

    Press(1);
    EXPECT_EQ(HeldIds(*Eq(1)), std::vector<std::string>{rolled}) << "in the hotbar until the room answers";
    // Time for the request to reach the room and for the refusal to come back. Until then the
    // hotbar already shows the new gun.
    Step(2);
    EXPECT_TRUE(Waiting(1));
    EXPECT_THAT(box->hintText->text, testing::HasSubstr("The room has no space for the"));
    EXPECT_EQ(box->latestObject->transform().GetPosition(), kFirstPosition + glm::vec3(0, 1.5f, 0));
    EXPECT_TRUE(box->latestObject->activeSelf());
    EXPECT_EQ(hotbar.slots[0]->item.Get(), pistol.Get()) << "the pistol it would have replaced is back";
    EXPECT_EQ(HeldIds(*Eq(1)), std::vector<std::string>{"pistol"});
    EXPECT_TRUE(NoDanglingSlot(hotbar));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Copies(i, rolled).empty()) << i;
        EXPECT_EQ(Copies(i, "pistol").size(), 2u) << i << ": both players' pistols are still in the room";
    }
    // It waits its full time again, and the box stays open for it everywhere.
    StepSeconds(4.5f);
    ASSERT_TRUE(Waiting(1));
    for (RandomGunBox* b : boxes) {
        EXPECT_EQ(State(*b), RandomGunBox::kOpenState);
        EXPECT_EQ(b->transform().GetPosition(), kFirstPosition);
    }

    ASSERT_NO_FATAL_FAILURE(MakeRoom(0, fillers));
    Press(1);
    ASSERT_TRUE(Until([&] { return AllAt(kSecondPosition); }));
    // The move clears both flags, so either a taken gun or an already reset box is right here.
    EXPECT_TRUE(box->gunTaken || !box->isGunSpawned);
    EXPECT_EQ(HeldIds(*Eq(1)), std::vector<std::string>{rolled});
    EXPECT_EQ(Copies(0, rolled).size(), 1u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Copies(i, "pistol").size(), 1u) << i << ": now the pistol left the room";
    }
    EXPECT_EQ(Score(C(1)), 0) << "one roll, paid once";
}

// The room stays full while the refused gun waits out its time: the roll is paid back, once.
TEST_F(FullRoomGunBoxTest, ARefusedGunThatRunsOutItsTimeIsPaidBack) {
    ASSERT_TRUE(RollThenFillTheRoom() && !HasFailure());
    Press(1);
    Step(2);
    ASSERT_TRUE(Waiting(1));
    // The refusal alone pays nothing back: the gun still waits and can be taken once there is
    // room.
    EXPECT_EQ(Score(C(1)), 0);

    ASSERT_TRUE(Until([&] { return !Waiting(1); }, 8.0));
    // One more second, so that a second repayment would show in the score.
    StepSeconds(1.0f);
    EXPECT_EQ(Score(C(1)), kPrice) << "the roll is given back";
    EXPECT_THAT(W(1).GetLog(), test_support::HasLogContaining(LogLevel::Warning, "points are given back"));
    EXPECT_EQ(HeldIds(*Eq(1)), std::vector<std::string>{"pistol"});
}

TEST_F(RandomGunBoxTest, KeysEAndRRollAndTakeAsTheUseButtonDoes) {
    ASSERT_NO_FATAL_FAILURE(MakeBoxRoom(1));
    Enter(0);
    int score = 2 * kPrice;
    SetScore(0, score);
    Step();
    // The score goes from 1900 to 950 to 0. In each pass the first press rolls and the second
    // press of the same key takes the gun for free.
    for (KeyCode key : {KeyCode::E, KeyCode::R}) {
        SCOPED_TRACE(static_cast<int>(key));
        PressKey(0, key);
        score -= kPrice;
        EXPECT_EQ(Score(C(0)), score);
        EXPECT_FALSE(boxes[0]->isFinished);
        ASSERT_TRUE(Until([&] { return Waiting(0); }));
        PressKey(0, key);
        EXPECT_EQ(Score(C(0)), score);
        EXPECT_EQ(HeldIds(*Eq(0)), std::vector<std::string>{RolledId(*boxes[0])});
        // Worked out before the closing animation moves the box, while currentBoxPos is still the
        // old index: 0 leads to 1, then 1 leads back to 0.
        const glm::vec3 next =
            boxes[0]->boxPositions[static_cast<size_t>((boxes[0]->currentBoxPos + 1) % 2)]->GetPosition();
        ASSERT_TRUE(Until([&] { return AllAt(next); }));
    }
}

TEST_F(RandomGunBoxTest, PeersNameOnlyTheirOwnCharacterAndPlayOnlyTheBoxStates) {
    ASSERT_NO_FATAL_FAILURE(MakeBoxRoom(2));
    // A valid view id, but of device 0's character, while device 1 sends it. The box must check
    // the sender, not just that the view exists.
    const int notTheirs = buyers[0]->view->ViewId();
    On(1, [&] { boxes[1]->view->RPC("SetInteractingPlayer", net::CallTarget::All, notTheirs); });
    On(1, [&] { boxes[1]->view->RPC("PlayBoxAnimation", net::CallTarget::All, std::string("Idle2")); });
    Step(10);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(boxes[i]->interactingPlayerViewID, -1);
        EXPECT_THAT(W(i).GetLog(), test_support::HasLogContaining(LogLevel::Error, "not a view of the sender"));
        EXPECT_THAT(W(i).GetLog(), test_support::HasLogContaining(LogLevel::Error, "'Idle2'"));
        EXPECT_EQ(State(*boxes[i]), "Idle");
    }
}

TEST_F(RandomGunBoxTest, AWronglyAuthoredBoxIsLoggedAndNeverCharges) {
    // Uses MakeShops alone, since the box of each case is built by hand with its own authoring.
    ASSERT_NO_FATAL_FAILURE(MakeShops(1));
    ThirdPersonControllerV2* buyer = SpawnBuyer(0);
    ASSERT_NE(buyer, nullptr);
    struct Case {
        const char* name;
        BoxAuthoring authoring;
        bool positions;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"no displays", BoxAuthoring{{}, {kRifle}}, true, "has no display templates"},
        {"too few guns", BoxAuthoring{{"RifleDisplay", "ShotgunDisplay"}, {kRifle}}, true, "has 1 guns for 2 displays"},
        {"no positions", BoxAuthoring{}, false, "found no object tagged"},
    };
    World::Scope scope(W(0));
    W(0).Templates().Register("RifleDisplay", [](GameObject&) {});
    W(0).Templates().Register("ShotgunDisplay", [](GameObject&) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GameObject*> points;
        if (c.positions) {
            points.push_back(W(0).CreateGameObject("BoxPosition"));
            points.back()->SetTag("BoxPosition");
        }
        GameObject* go = W(0).CreateGameObject("Box");
        // Kept inactive while it is built, so that the box wakes with its fields already set and
        // checks this case's authoring, not the defaults.
        go->SetActive(false);
        BuildBox(*go, c.authoring);
        go->SetActive(true);
        auto* box = go->GetComponent<RandomGunBox>();
        EXPECT_THAT(W(0).GetLog(), test_support::HasLogContaining(LogLevel::Error, c.error));
        box->ActivateWallGun(*buyer->testCharController);
        // The player is at the box, named and able to pay, so only the wrong authoring can keep
        // the press from charging.
        box->interactingPlayerViewID = buyer->view->ViewId();
        SetScore(0, 2000);
        buyer->Use();
        Step(3);
        EXPECT_EQ(Score(C(0)), 2000);
        EXPECT_TRUE(box->isFinished);
        W(0).DestroyImmediate(go);
        // Points left over from one case would be found by the next, and the last case needs a
        // world without any.
        for (GameObject* p : points) W(0).DestroyImmediate(p);
    }
}

}  // namespace
