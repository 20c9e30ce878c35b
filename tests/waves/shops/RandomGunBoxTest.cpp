// The random gun box: paid rolls, the changing displays, taking or losing the rolled gun, and the
// move to the next position on every client.
#include "ShopsTestKit.h"
#include "waves/shops/RandomGunBox.h"

namespace {

using namespace shops_test;

const glm::vec3 kFirstPosition{5, 0, 5};
// The tests expect position index 1 here, so the points must be created in this order, first
// position before second.
const glm::vec3 kSecondPosition{-5, 0, 5};
constexpr int kPrice = 950;

inline std::shared_ptr<const AnimatorController> BoxAnimator() {
    // The static makes every box share one controller, built on the first call.
    static auto controller = [] {
        auto c = std::make_shared<AnimatorController>("Box");
        c->AddState("Idle", 1.0f, true);
        c->AddState(RandomGunBox::kOpenState, 0.5f, false);
        // This event is what moves the box: it calls MoveBoxPosition by name while the closing
        // state plays. Without it a box would close and stay where it is, and the waits for the
        // second position would fail.
        c->AddState(RandomGunBox::kCloseState, 0.5f, false).AddEvent(0.9f, "MoveBoxPosition");
        return c;
    }();
    return controller;
}

// What a box is authored with; the network template uses the default.
struct BoxAuthoring {
    // Displays and weapons are paired by index: a roll that ends on display 0 hands out weapon 0.
    // The two lists must therefore have the same length and order.
    std::vector<std::string> displays = {"RifleDisplay", "ShotgunDisplay"};
    std::vector<std::string> weapons = {kRifle, kShotgun};
};

inline void BuildBox(GameObject& root, const BoxAuthoring& authoring) {
    World& w = root.world();
    root.AddComponent<net::NetworkView>();
    root.AddComponent<Animator>(BoxAnimator());
    auto* roll = root.AddComponent<AudioSource>();
    auto* once = root.AddComponent<AudioSource>();
    // Both sources stay silent on creation, so a playing roll sound later proves that a roll
    // started it.
    roll->playOnAwake = once->playOnAwake = false;
    roll->clip = AudioClip::Create("Roll", 4410, 1, 44100);
    once->clip = AudioClip::Create("Open", 4410, 1, 44100);
    auto* box = root.AddComponent<RandomGunBox>();
    box->prefabsToSpawn = authoring.displays;
    box->weapons = authoring.weapons;
    box->pointsPrice = kPrice;
    box->randomSoundManage = roll;
    box->source = once;
    // The panel is a child of the box, so destroying the box removes its panel and price text too.
    box->UI = w.CreateGameObject("BoxPanel", &root.transform());
    box->priceText = box->UI->AddComponent<Text>();
}

class RandomGunBoxTest : public ShopRoom {
protected:
    // Builds the room in a fixed order: position points and templates on every device first, then
    // the characters, and the box last. Each device makes its own copy of the box from its own
    // templates, so these must exist before device 0 instantiates it.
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
            W(i).Templates().Register("RifleDisplay", [](GameObject&) {});
            W(i).Templates().Register("ShotgunDisplay", [](GameObject&) {});
            W(i).Templates().Register("RandomGunBox", [](GameObject& root) { BuildBox(root, BoxAuthoring{}); });
        }
        for (int i = 0; i < devices; ++i) {
            buyers.push_back(SpawnBuyer(i));
            ASSERT_NE(buyers.back(), nullptr);
        }
        On(0, [&] { C(0).InstantiateRoomObject("RandomGunBox", kFirstPosition); });
        // The copies on the other devices arrive over the network some frames later; their
        // pointers can be collected only after this wait.
        ASSERT_TRUE(Until([&] {
            for (int i = 0; i < devices; ++i) {
                if (!W(i).FindObjectOfType<RandomGunBox>()) return false;
            }
            return true;
        }));
        for (int i = 0; i < devices; ++i) boxes.push_back(W(i).FindObjectOfType<RandomGunBox>());
    }
    TestCharacterController* Eq(int i) { return buyers[static_cast<size_t>(i)]->testCharController.Get(); }
    // Calls the area handler directly, so the player counts as being at the box without having to
    // walk there.
    void Enter(int i) { boxes[static_cast<size_t>(i)]->ActivateWallGun(*Eq(i)); }
    void Press(int i) {
        On(i, [&] { buyers[static_cast<size_t>(i)]->Use(); });
    }
    // The shown display copy's index, or -1.
    static int Shown(const RandomGunBox& box) {
        // Returns the first active copy, which is enough because a roll shows one display at a
        // time. -1 occurs when the roll has ended and all of them are hidden.
        for (size_t i = 0; i < box.spawnedObjects.size(); ++i) {
            if (box.spawnedObjects[i]->activeSelf()) return static_cast<int>(i);
        }
        return -1;
    }
    static std::string State(const RandomGunBox& box) { return StateOf(*box.animator); }
    // A roll on device 0, started by a paid press, run to its end.
    void RollToTheEnd() {
        // The player must already be at the box with at least kPrice points; otherwise no roll
        // starts and the next assert ends the helper. Callers wrap it in ASSERT_NO_FATAL_FAILURE,
        // since a failed assert leaves only this function.
        Press(0);
        ASSERT_FALSE(boxes[0]->isFinished);
        ASSERT_TRUE(Until([&] { return boxes[0]->isGunSpawned; }));
    }

    // Both lists are indexed by device number; the objects themselves belong to the worlds.
    std::vector<ThirdPersonControllerV2*> buyers;
    std::vector<RandomGunBox*> boxes;
};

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
    // A few more frames give a wrongly started roll the time to show itself.
    Step(5);
    EXPECT_TRUE(boxes[1]->isFinished);
    EXPECT_EQ(State(*boxes[1]), "Idle");

    // The score covers two rolls: the first leaves 1050, so a press that charged again would show
    // as 100.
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
    // The limit of 400 frames ends the loop if the roll never finishes; the frame check below then
    // fails instead of the test hanging.
    while (!boxes[0]->isGunSpawned && frame < 400) {
        Step();
        ++frame;
        // Frame 10 lies within the opening stillness, and by then the opening animation has also
        // reached the other device.
        if (frame == 10) {
            Press(0);
            EXPECT_EQ(Score(C(0)), 2000 - kPrice);
            for (RandomGunBox* box : boxes) EXPECT_EQ(State(*box), RandomGunBox::kOpenState);
        }
        const int shown = Shown(*boxes[0]);
        // When the roll ends all displays are hidden, and -1 must not count as one more change.
        if (shown != -1 && shown != last) {
            changes.push_back(frame);
            last = shown;
        }
    }
    EXPECT_EQ(frame, 269);  // the first frame past 4.2 s at 1/64 s
    ASSERT_EQ(changes.size(), 29u);
    // The stillness lasts 32 frames and 0.12 s is 7.68 frames, rounded up to 8, so the first
    // change falls on frame 40. The 29th falls on 40 + 8 * 28 = 264; the next would be 272, after
    // the roll has ended at 269. With two displays, a change seen every time means that they
    // alternate.
    for (size_t i = 0; i < changes.size(); ++i) EXPECT_EQ(changes[i], 40 + 8 * static_cast<int>(i));
    EXPECT_TRUE(boxes[1]->isFinished);  // the roll itself is the roller's alone
    // The result is random, so all later expectations are derived from this index.
    const int rolled = boxes[0]->gunIndex;
    EXPECT_EQ(Shown(*boxes[0]), -1);
    // The rolled gun is shown by a separate object, not by one of the cycling copies, which are
    // all inactive now.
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
    // The taken gun has replaced the starter pistol instead of filling a second slot.
    EXPECT_EQ(HeldIds(*Eq(0)), std::vector<std::string>{gunId});
    std::vector<GameObject*> gun = Copies(0, gunId);
    ASSERT_EQ(gun.size(), 1u);
    // The networked gun object remains in the world but is hidden, as the item now sits in the
    // hotbar.
    EXPECT_FALSE(gun[0]->activeSelf());
    EXPECT_EQ(gun[0]->GetComponent<net::NetworkView>()->OwnerActor(), C(0).LocalPlayer()->ActorNumber());
    // The closing animation moves the box on, on every client.
    ASSERT_TRUE(Until([&] {
        return boxes[0]->transform().GetPosition() == kSecondPosition &&
               boxes[1]->transform().GetPosition() == kSecondPosition;
    }));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(boxes[i]->currentBoxPos, 1);
        EXPECT_EQ(boxes[i]->interactingPlayerViewID, -1);
        EXPECT_EQ(boxes[i]->spawnedObjects[1]->transform().GetPosition(), kSecondPosition + glm::vec3(0, 1.5f, 0));
    }
    // Both flags are back at their starting values, ready for another roll at the new position.
    EXPECT_FALSE(boxes[0]->isGunSpawned);
    EXPECT_FALSE(boxes[0]->gunTaken);
}

TEST_F(RandomGunBoxTest, ARollNeedsThePriceAndAnUntakenGunIsGoneAfterFiveSeconds) {
    ASSERT_NO_FATAL_FAILURE(MakeBoxRoom(1));
    Enter(0);
    // One point short: the press must neither charge nor open the box.
    SetScore(0, kPrice - 1);
    Step();
    Press(0);
    Step(3);
    EXPECT_TRUE(boxes[0]->isFinished);
    EXPECT_EQ(Score(C(0)), kPrice - 1);
    EXPECT_EQ(State(*boxes[0]), "Idle");

    // A score equal to the price is enough and leaves exactly 0.
    SetScore(0, kPrice);
    Step();
    ASSERT_NO_FATAL_FAILURE(RollToTheEnd());
    EXPECT_EQ(Score(C(0)), 0);
    Ref<GameObject> shown = boxes[0]->latestObject;
    // 5 s are 320 frames, after which the gun is still there; the single step that follows is the
    // first frame past the limit and removes it.
    Step(static_cast<int>(5.0f * 64));
    EXPECT_TRUE(shown);
    Step();
    EXPECT_THAT(W(0).GetLog(), HasLogEntry(LogLevel::Info, "Destroying gun"));
    EXPECT_FALSE(shown);
    EXPECT_EQ(HeldIds(*Eq(0)), std::vector<std::string>{"pistol"});
    // The box closes and moves on even though nobody took the gun.
    ASSERT_TRUE(Until([&] { return boxes[0]->transform().GetPosition() == kSecondPosition; }));
    EXPECT_FALSE(boxes[0]->isGunSpawned);
}

TEST_F(RandomGunBoxTest, PeersNameOnlyTheirOwnCharacterAndPlayOnlyTheBoxStates) {
    ASSERT_NO_FATAL_FAILURE(MakeBoxRoom(2));
    const int notTheirs = buyers[0]->view->ViewId();
    // Device 1 names the character of device 0. The call goes to all clients, the sender included,
    // and each of them checks the claim for itself, so both logs must hold the error.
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
        // The points are made anew for each case and destroyed at its end; left over, they would
        // satisfy the case that needs none.
        std::vector<GameObject*> points;
        if (c.positions) {
            points.push_back(W(0).CreateGameObject("BoxPosition"));
            points.back()->SetTag("BoxPosition");
        }
        GameObject* go = W(0).CreateGameObject("Box");
        // Built while inactive, the box has all its fields set before it wakes. Its error is then
        // expected directly on activation, without a step.
        go->SetActive(false);
        BuildBox(*go, c.authoring);
        go->SetActive(true);
        auto* box = go->GetComponent<RandomGunBox>();
        // The log keeps the entries of earlier cases, but the three texts differ, so each case
        // must produce its own.
        EXPECT_THAT(W(0).GetLog(), test_support::HasLogContaining(LogLevel::Error, c.error));
        box->ActivateWallGun(*buyer->testCharController);
        // With the buyer named and 2000 points at hand, neither a missing player nor a low score
        // can explain that no roll starts.
        box->interactingPlayerViewID = buyer->view->ViewId();
        SetScore(0, 2000);
        buyer->Use();
        Step(3);
        EXPECT_EQ(Score(C(0)), 2000);
        EXPECT_TRUE(box->isFinished);
        W(0).DestroyImmediate(go);
        for (GameObject* p : points) W(0).DestroyImmediate(p);
    }
}

}  // namespace
