// The game's character template in a room of two devices: what each copy shows, walking, firing and
// the road from zero health to the main menu.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ShippedRegistry.h"
#include "content/CharacterLooks.h"
#include "content/GameContent.h"
#include "content/GameScene.h"
#include "content/Guns.h"
#include "content/PlayerTemplate.h"
#include "content/Turrets.h"
#include "items/GameItems.h"
#include "items/Inventory1.h"
#include "items/Item1.h"
#include "match/flow/NetworkHandler.h"
#include "match/profile/TheGameManager.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"
#include "player/camera/MyCamera.h"
#include "player/interaction/TestCharacterController.h"
#include "player/locomotion/ThirdPersonControllerV2.h"
#include "player/vitals/ExperienceSystem.h"
#include "player/vitals/HungerSystem.h"
#include "support/RoomOfWorlds.h"
#include "ui/panels/UI_Slides_Logic.h"
#include "waves/director/WaveSpawner.h"
#include "waves/director/WavesInstance.h"
#include "waves/enemies/EnemyAI.h"
#include "waves/enemies/EnemyTemplate.h"
#include "waves/shops/RandomGunBox.h"
#include "waves/shops/WallGuns.h"

namespace {

using namespace platform;
using net::NetworkClient;
using test_support::RoomOfWorlds;

// Device 0 creates the room and device 1 joins it, so device 0's player is actor 1 and acts as
// master. Helpers take a device index (0 or 1), except for the owner argument of CopyOf, which is
// an actor number. The order of SetUp matters to each test that says "1" for device 0's player.
class PlayerTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        room = std::make_unique<RoomOfWorlds>(2, RoomOfWorlds::Transport::InProcess,
                                              RoomOfWorlds::DefaultConfig(content_test::ShippedRegistry()));
        // Both worlds get their templates before anyone connects, because a character instantiated
        // on one device has to be built from the same template on the other.
        for (int i = 0; i < 2; ++i) Prepare(i);
        ASSERT_TRUE(room->ConnectAll());
        ASSERT_TRUE(C(0).CreateRoom("room", net::RoomOptions{4, true, true}));
        // The join below needs an existing room, so device 1 waits until the creator is inside.
        // This also fixes who comes first and therefore who is actor 1.
        ASSERT_TRUE(room->StepUntil([&] { return C(0).InRoom(); }));
        ASSERT_TRUE(C(1).JoinRoom("room"));
        ASSERT_TRUE(room->StepUntil([&] { return C(1).InRoom(); }));
    }

    // Builds the same small stage on each device: ground, profile, item catalogue and network
    // handler. None of these objects is sent over the network, so leaving one out on a single
    // device would make the two worlds differ.
    void Prepare(int i) {
        World& w = W(i);
        World::Scope scope(w);
        // The tests use fixed pixel positions, such as (640, 360) for the middle of the screen, so
        // the resolution has to be set here and not left to a default.
        w.GetService<Screen>().SetResolution(1280, 720);
        content::RegisterPlayerTemplates(w);
        // The enemy is registered by hand because the firing test instantiates it as a room object
        // on both devices.
        w.Templates().Register("Enemy", [](GameObject& root) { BuildEnemy(root); });
        // The game-over slides end in this scene. One object is enough, since only the name of the
        // active scene is checked.
        w.Scenes().Register("MenuMain", [](World& menu) { menu.CreateGameObject("Menu"); });
        GameObject* ground = w.CreateGameObject("Ground");
        ground->SetLayer(content::layers::kGround);
        // The box is 1 high and centred at y = -0.5, so its top lies at y = 0. Characters are
        // spawned at y = 0.05, just above it.
        ground->AddComponent<BoxCollider>(glm::vec3(200, 1, 200), glm::vec3(0, -0.5f, 0));
        w.CreateGameObject("Profile")->AddComponent<TheGameManager>();
        // The catalogue that dropped items are made again from.
        auto* catalogue = w.CreateGameObject("GameItems")->AddComponent<GameItems>();
        for (const content::GunKind& gun : content::Guns())
            catalogue->items.emplace_back(w.Prototype(gun.templateName));
        w.CreateGameObject("NetworkHandler")->AddComponent<NetworkHandler>();
    }

    // Device i's own character; its copy reaches the other device a few frames later.
    ThirdPersonControllerV2* Spawn(int i, glm::vec3 at) {
        // The scope makes device i the current world while the character is built. Without it,
        // lookups that name no world, such as TheGameManager::Instance(), could reach the other
        // device's objects. The result is null when nothing was instantiated, and callers check
        // for that.
        World::Scope scope(W(i));
        GameObject* go = C(i).Instantiate(content::kCharacterTemplate, at);
        return go ? go->GetComponent<ThirdPersonControllerV2>() : nullptr;
    }
    // Finds the character of actor `owner` as it exists on device `on`: CopyOf(1, 1) is device 0's
    // character seen on device 1. Null means that it has not arrived yet or has already gone, so
    // the same call serves to wait for either event.
    ThirdPersonControllerV2* CopyOf(int on, int owner) {
        for (auto* c : W(on).FindObjectsOfType<ThirdPersonControllerV2>(true)) {
            if (c->view && c->view->OwnerActor() == owner) return c;
        }
        return nullptr;
    }
    // Device 0's character and its copy on device 1, both past their start.
    void SpawnOwnerAndCopy() {
        owner = Spawn(0, glm::vec3(0, 0.05f, 0));
        // A failed ASSERT here leaves only this helper, not the test that called it. That is why
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE; without the wrapper they would go on
        // with null pointers.
        ASSERT_NE(owner, nullptr);
        ASSERT_TRUE(room->StepUntil([&] { return CopyOf(1, 1) != nullptr; }));
        copy = CopyOf(1, 1);
        room->Step(5);
    }

    // The screen rectangle of a named object of the owner's screen (or of the character's own).
    Rect ScreenRectOf(ThirdPersonControllerV2* c, const std::string& path) {
        // The personal screen is searched first and the character's own children second. The
        // second search is what finds GameOverScreen, which hangs under the character. An unknown
        // path fails the test but still returns an empty rectangle, because ASSERT cannot be used
        // in a function that returns a value.
        Transform* found = c->personalUI->transform().Find(path);
        if (!found) found = c->transform().Find(path);
        EXPECT_NE(found, nullptr) << path;
        return found ? found->gameObject().GetComponent<UiRect>()->ScreenRect() : Rect{};
    }
    // The step between press and release lets a frame see the button held down, and the step after
    // the release lets its effects run before the caller checks them.
    void Click(int device, glm::vec2 at) {
        In(device).PointerDown(kMouseLeftPointer, at);
        room->Step();
        In(device).PointerUp(kMouseLeftPointer, at);
        room->Step();
    }

    World& W(int i) { return room->World(i); }
    NetworkClient& C(int i) { return room->Client(i); }
    Input& In(int i) { return W(i).GetService<Input>(); }

    std::unique_ptr<RoomOfWorlds> room;
    ThirdPersonControllerV2* owner = nullptr;
    ThirdPersonControllerV2* copy = nullptr;
};

TEST_F(PlayerTemplateTest, TheOwnersCopyHasTheCameraAndTheScreenAndTheRemoteCopyHidesThem) {
    // The skin chosen in the character menu is one of the shared skin materials.
    {
        World::Scope scope(W(0));
        // Set only in device 0's profile and before the spawn. The copy on device 1 must show the
        // same model and material, so the choice has to travel with the character and cannot come
        // from device 1's own profile.
        TheGameManager::Instance()->characterSelected = 2;
        TheGameManager::Instance()->materialSkin = content::looks::SkinMaterials()[1];
    }
    ASSERT_NO_FATAL_FAILURE(SpawnOwnerAndCopy());
    for (ThirdPersonControllerV2* c : {owner, copy}) {
        SCOPED_TRACE(c->world().Name());
        ASSERT_EQ(c->skins.size(), 4u);
        // Of the four models only index 2 may be switched on, on both devices. Comparing materials
        // by identity works across the two worlds because they share one set of skin materials.
        for (size_t i = 0; i < c->skins.size(); ++i)
            EXPECT_EQ(c->skins[i]->gameObject().activeSelf(), i == 2);
        EXPECT_EQ(c->skins[2]->GetMaterial(), content::looks::SkinMaterials()[1]);
    }
    // Device 1 needs a character of its own for the camera check below: its main camera must be
    // this one's, although a copy of device 0's character stands in the same world.
    ThirdPersonControllerV2* second = Spawn(1, glm::vec3(3, 0.05f, 0));
    ASSERT_NE(second, nullptr);
    room->Step(5);

    EXPECT_EQ(owner->gameObject().GetTag(), "Player");
    EXPECT_EQ(Camera::Main(W(0)), owner->mainCamera.Get());
    // The camera rig stands at the root of the scene and not under the character, so it does not
    // inherit the character's movement or rotation.
    EXPECT_EQ(owner->myCam->transform().GetParent(), nullptr);
    EXPECT_TRUE(owner->personalUI->activeInHierarchy());
    // Device 1 sees through its own character's camera; device 0's copy there shows nothing of its own.
    EXPECT_EQ(Camera::Main(W(1)), second->mainCamera.Get());
    EXPECT_FALSE(copy->myCam->activeInHierarchy());
    EXPECT_FALSE(copy->personalUI->activeInHierarchy());
    // The object itself is switched off here, not merely hidden by a parent. Its fields stay
    // readable, and the firing test looks at the copy's guns through them.
    EXPECT_FALSE(copy->testCharController->gameObject().activeSelf());

    // The camera aims through the character's own colliders: key E picks up the item in front of it.
    Item1* stone = nullptr;
    {
        World::Scope scope(W(0));
        GameObject* go = W(0).CreateGameObject("Stone");
        // A box of size 1 centred at height 0.5 rests on the ground and spans z = 1.5 to 2.5,
        // straight ahead of the character at the origin.
        go->transform().SetPosition(glm::vec3(0, 0.5f, 2.0f));
        go->AddComponent<BoxCollider>(glm::vec3(1.0f));
        stone = go->AddComponent<Item1>();
        stone->id = "stone";
    }
    room->Step(3);
    In(0).PressKey(KeyCode::E);
    room->Step();
    In(0).ReleaseKey(KeyCode::E);
    room->Step();
    EXPECT_TRUE(owner->testCharController->inventory->HasItem(*stone));

    // A finger dragged over an empty part of the screen turns the owner's camera: 8 degrees a pixel;
    // the mouse by the desktop's own figure.
    auto* rig = owner->myCam->GetComponent<MyCamera>();
    const glm::vec2 from(640.0f, 400.0f);
    // A finger is fed in twice: as a touch, which carries its position from frame to frame, and as
    // a pointer event for the screen's widgets. Both have to be ended again, or the finger would
    // count as still down in the mouse part below.
    In(0).SetTouch(0, from);
    In(0).PointerDown(0, from);
    room->Step();
    In(0).SetTouch(0, from + glm::vec2(10.0f, 0.0f));
    room->Step();
    In(0).EndTouch(0);
    In(0).PointerUp(0, from + glm::vec2(10.0f, 0.0f));
    room->Step();
    // The finger moved 10 pixels to the right, and 10 * 8 = 80 degrees from a start of 0.
    EXPECT_FLOAT_EQ(rig->yAxis, 80.0f);
    // The mouse is placed before its button goes down, so the drag is just the 10 pixels that
    // follow. The turn adds to the 80 degrees already reached by touch.
    In(0).SetMousePosition(from);
    In(0).PointerDown(kMouseLeftPointer, from);
    room->Step();
    In(0).SetMousePosition(from + glm::vec2(10.0f, 0.0f));
    room->Step();
    In(0).PointerUp(kMouseLeftPointer, from + glm::vec2(10.0f, 0.0f));
    room->Step();
    EXPECT_FLOAT_EQ(rig->yAxis, 80.0f + 10.0f * Input::kDefaultMouseLookSensitivity);

    // Key I awards experience, shown on the owner's screen.
    auto* bar =
        owner->personalUI->transform().Find("Vitals/ExperienceBar/Fill")->gameObject().GetComponent<Image>();
    EXPECT_EQ(bar->GetFillAmount(), 0.0f);
    In(0).PressKey(KeyCode::I);
    room->Step();
    In(0).ReleaseKey(KeyCode::I);
    room->Step();
    EXPECT_GT(bar->GetFillAmount(), 0.0f);
}

TEST_F(PlayerTemplateTest, TheStickOrTheKeysWalkTheOwnersCharacterAndTheRemoteCopyFollows) {
    ASSERT_NO_FATAL_FAILURE(SpawnOwnerAndCopy());
    const glm::vec3 start = owner->transform().GetPosition();

    // The stick pushed forward with the mouse: the character walks away from the camera (+z).
    const glm::vec2 centre = ScreenRectOf(owner, "MobileUI/Joystick").Center();
    In(0).PointerDown(kMouseLeftPointer, centre);
    room->Step();
    // The press at the centre leaves the stick in its middle; moving the pointer 100 pixels up the
    // screen is what pushes it forward. The pointer stays down for all 64 steps, so the character
    // keeps walking.
    In(0).PointerMove(kMouseLeftPointer, centre + glm::vec2(0.0f, 100.0f));
    room->Step(64);
    const glm::vec3 walked = owner->transform().GetPosition();
    EXPECT_GT(walked.z - start.z, 2.0f);
    EXPECT_NEAR(walked.x, start.x, 0.2f);
    EXPECT_GT(owner->animator->GetFloat("Speed"), 0.0f);
    In(0).PointerUp(kMouseLeftPointer, centre + glm::vec2(0.0f, 100.0f));
    // Gives the character time to come to rest, so that the distance measured next comes from the
    // keyboard alone.
    room->Step(32);

    // With the stick released, the keyboard's axes walk it on.
    const float stopped = owner->transform().GetPosition().z;
    In(0).SetAxis("Vertical", 1.0f);
    room->Step(32);
    In(0).SetAxis("Vertical", 0.0f);
    // The character must stand still before `end` is read: the copy is expected to arrive within
    // 0.05 of that point, which would not hold if the owner walked on.
    room->Step(32);
    const glm::vec3 end = owner->transform().GetPosition();
    EXPECT_GT(end.z - stopped, 1.0f);

    // The copy on the other device has come along, and its animator was fed.
    ASSERT_TRUE(
        room->StepUntil([&] { return glm::distance(copy->transform().GetPosition(), end) < 0.05f; }, 2.0));
    EXPECT_EQ(copy->animator->GetFloat("MotionSpeed"), 1.2f);

    // The jump button, clicked with the mouse, lifts the character off the ground.
    Click(0, ScreenRectOf(owner, "MobileUI/JumpButton").Center());
    room->Step(8);
    EXPECT_GT(owner->transform().GetPosition().y, end.y + 0.5f);
}

TEST_F(PlayerTemplateTest, HoldingFireShootsTheStarterPistolAtWhatIsInFrontOfTheCamera) {
    ASSERT_NO_FATAL_FAILURE(SpawnOwnerAndCopy());
    GameObject* enemyObject = nullptr;
    {
        World::Scope scope(W(0));
        // Device 0 makes the enemy as a room object, which belongs to the room and not to one
        // player. It stands 2.5 ahead of the character, and glm::quat(1, 0, 0, 0) is the identity
        // rotation, with w first.
        enemyObject = C(0).InstantiateRoomObject("Enemy", glm::vec3(0, 0, 2.5f), glm::quat(1, 0, 0, 0));
    }
    ASSERT_NE(enemyObject, nullptr);
    auto* enemy = enemyObject->GetComponent<EnemyAI>();
    const int fullHealth = enemy->health;
    // The starter pistol is given a second after the start, into the hotbar and the hand.
    ASSERT_TRUE(room->StepUntil([&] { return owner->testCharController->HasGun(); }, 3.0));
    // Waits until the pistol is visible in the copy's hand too, since the sound and muzzle effect
    // are later checked on both devices.
    ASSERT_TRUE(room->StepUntil(
        [&] { return copy->testCharController->gunsInHandle[0]->gameObject().activeSelf(); }));

    const glm::vec2 fire = ScreenRectOf(owner, "MobileUI/FireButton").Center();
    In(0).SetTouch(0, fire);
    In(0).PointerDown(0, fire);
    // Firing is held for 20 steps while the camera still looks straight ahead. The turn below
    // comes afterwards, so that it cannot spoil the aim of these shots.
    room->Step(20);
    // The finger on the fire button turns the camera too.
    In(0).SetTouch(0, fire + glm::vec2(-5.0f, 0.0f));
    room->Step();
    // The finger went 5 pixels to the left: -5 * 8 = -40 degrees.
    EXPECT_FLOAT_EQ(owner->myCam->GetComponent<MyCamera>()->yAxis, -40.0f);
    In(0).EndTouch(0);
    In(0).PointerUp(0, fire);
    room->Step(5);

    const content::GunKind& pistol = content::StarterGun();
    EXPECT_LT(enemy->health, fullHealth);
    // The number of hits is left open, but the loss must be a whole multiple of the pistol's
    // damage, so nothing else may have hurt the enemy by a different amount.
    EXPECT_EQ((fullHealth - enemy->health) % pistol.damage, 0);
    for (ThirdPersonControllerV2* c : {owner, copy}) {
        SCOPED_TRACE(c->world().Name());
        GunID* inHand = c->testCharController->gunsInHandle[0].Get();
        EXPECT_EQ(inHand->ID, pistol.gunId);
        EXPECT_EQ(c->source->clip, inHand->shotSound);
        EXPECT_GT(inHand->transform().GetChild(0)->gameObject().GetComponent<ParticleSystem>()->PlayCount(),
                  1);
    }

    // The drop button puts the pistol down in front of the character, for everyone to see.
    Click(0, ScreenRectOf(owner, "MobileUI/DropButton").Center());
    room->Step(3);
    EXPECT_FALSE(owner->testCharController->HasGun());
    // Counts the pistols lying within 6 units of a point in the world of the given character. Both
    // calls below measure from the owner's position, and each must find exactly one: zero means
    // the drop was not shown there, two that it was made twice.
    auto pistolsNear = [](ThirdPersonControllerV2* c, const glm::vec3& at) {
        int near = 0;
        for (Item1* item : c->world().FindObjectsOfType<Item1>()) {
            if (item->id == "pistol" && glm::distance(item->transform().GetPosition(), at) < 6.0f) ++near;
        }
        return near;
    };
    EXPECT_EQ(pistolsNear(owner, owner->transform().GetPosition()), 1);
    EXPECT_EQ(pistolsNear(copy, owner->transform().GetPosition()), 1);
}

TEST_F(PlayerTemplateTest, TheScreenTakesUpTheDirectorAndTheRacksThatComeAfterTheCharacter) {
    ASSERT_NO_FATAL_FAILURE(SpawnOwnerAndCopy());
    ThirdPersonControllerV2* second = Spawn(1, glm::vec3(6, 0.05f, 0));
    ASSERT_NE(second, nullptr);
    room->Step(5);
    WallGuns* racks[2] = {};
    for (int i = 0; i < 2; ++i) {
        World::Scope scope(W(i));
        // The label counts from one and the field from zero, so currentWave = 1 is shown as "WAVE:
        // 2".
        W(i).CreateGameObject("Director")->AddComponent<WaveSpawner>()->currentWave = 1;
        GameObject* rack = W(i).CreateGameObject("Rack");
        // The racks start well away from both characters, so that no shop panel is open before the
        // test moves one.
        rack->transform().SetPosition(glm::vec3(-20, 0, 0));
        rack->SetLayer(content::layers::kIgnoreRaycast);
        rack->AddComponent<BoxCollider>(glm::vec3(2.0f))->SetIsTrigger(true);
        racks[i] = rack->AddComponent<WallGuns>();
        racks[i]->weapon = "Gun4";
        racks[i]->pointsPrice = 950;
    }
    room->Step(40);

    // Only the master is offered the start of the fight; both see the wave.
    auto shown = [](ThirdPersonControllerV2* c, const std::string& path) {
        return c->personalUI->transform().Find(path)->gameObject().activeSelf();
    };
    EXPECT_TRUE(shown(owner, "StartWaveButton"));
    EXPECT_FALSE(shown(second, "StartWaveButton"));
    EXPECT_EQ(owner->personalUI->transform().Find("WaveLabel")->gameObject().GetComponent<Text>()->text,
              "WAVE: 2");
    // The room's score list, with the names the characters gave their players.
    EXPECT_EQ(
        owner->personalUI->transform().Find("ScoreList/Players")->gameObject().GetComponent<Text>()->text,
        " Player1  -  0\nPlayer2  -  0\n");

    // Standing at the rack shows its price on the owner's screen, leaving hides it.
    EXPECT_FALSE(shown(owner, "ShopPanel"));
    // The rack is moved onto the character instead of walking the character to it. Only device 0's
    // rack moves, as each device made its own. The steps that follow let the trigger notice the
    // contact.
    racks[0]->transform().SetPosition(owner->transform().GetPosition());
    room->Step(3);
    EXPECT_TRUE(shown(owner, "ShopPanel"));
    EXPECT_EQ(owner->personalUI->transform().Find("ShopPanel/Price")->gameObject().GetComponent<Text>()->text,
              "950 points");
    racks[0]->transform().SetPosition(glm::vec3(-20, 0, 0));
    room->Step(3);
    EXPECT_FALSE(shown(owner, "ShopPanel"));
}

TEST_F(PlayerTemplateTest, ZeroHealthShowsTheGameOverSlidesAndTheLastOneLeadsToTheMainMenu) {
    ASSERT_NO_FATAL_FAILURE(SpawnOwnerAndCopy());
    auto* vitals = owner->GetComponent<HungerSystem>();
    GameObject* screen = vitals->gameOverScreen.Get();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->activeSelf());
    // In the healing mode the needs bars are hidden; the health bar is not.
    EXPECT_FALSE(vitals->hungerBar->gameObject().activeInHierarchy());
    EXPECT_FALSE(vitals->thristBar->gameObject().activeInHierarchy());
    EXPECT_TRUE(vitals->healthBar->gameObject().activeInHierarchy());
    EXPECT_EQ(vitals->healthText->text, "100 / 100");

    // Health is written directly, with no attacker involved; the steps let the character notice
    // that it has reached zero and bring up the slides.
    vitals->health = 0.0f;
    room->Step(5);
    ASSERT_TRUE(screen->activeInHierarchy());
    auto* slides = screen->GetComponentInChildren<UI_Slides_Logic>();
    ASSERT_NE(slides, nullptr);
    ASSERT_EQ(slides->iNumSlides, 2);
    Transform& cards = slides->transform();
    EXPECT_TRUE(cards.GetChild(0)->gameObject().activeSelf());
    EXPECT_FALSE(cards.GetChild(1)->gameObject().activeSelf());
    EXPECT_FALSE(slides->BackButton->gameObject().activeSelf());

    // The button's place is read once and used for both clicks: the first turns to the second
    // slide, the second leaves for the menu.
    const glm::vec2 next = ScreenRectOf(owner, "GameOverScreen/NextButton").Center();
    Text* nextCaption =
        owner->transform().Find("GameOverScreen/NextButton/Caption")->gameObject().GetComponent<Text>();
    EXPECT_EQ(nextCaption->text, "NEXT");
    Click(0, next);
    EXPECT_EQ(nextCaption->text, "MAIN MENU");
    EXPECT_FALSE(cards.GetChild(0)->gameObject().activeSelf());
    EXPECT_TRUE(cards.GetChild(1)->gameObject().activeSelf());
    EXPECT_TRUE(slides->BackButton->gameObject().activeSelf());
    // Nothing under the cover takes a click: not the stick, not a button of the scene's own screens.
    Click(0, ScreenRectOf(owner, "MobileUI/Joystick").Center());
    EXPECT_FALSE(owner->joystick->IsPressed());
    int sceneClicks = 0;
    {
        World::Scope scope(W(0));
        GameObject* canvas = W(0).CreateGameObject("SceneCanvas");
        canvas->AddComponent<UiRect>();
        canvas->AddComponent<Canvas>()->sortingOrder = 20;
        GameObject* button = W(0).CreateGameObject("SceneButton", &canvas->transform());
        button->AddComponent<UiRect>()->size = glm::vec2(200.0f);
        button->AddComponent<Image>();
        // The listener refers to the local counter, so the button must not be clicked after this
        // test's body has ended.
        button->AddComponent<Button>()->onClick.AddListener([&] { ++sceneClicks; });
    }
    Click(0, glm::vec2(640.0f, 360.0f));
    EXPECT_EQ(sceneClicks, 0);

    Click(0, next);
    // Leaving the room and loading the menu take several steps. The checks after this go through
    // the worlds and clients, not through the character, whose scene has been left.
    ASSERT_TRUE(room->StepUntil([&] { return W(0).ActiveSceneName() == "MenuMain"; }));
    EXPECT_FALSE(C(0).InRoom());
    {
        World::Scope scope(W(0));
        EXPECT_NE(ExperienceSystem::Instance(), nullptr) << "the device's experience outlives the match";
    }
    // The other player plays on, without the one who left.
    EXPECT_TRUE(C(1).InRoom());
    EXPECT_TRUE(room->StepUntil([&] { return CopyOf(1, 1) == nullptr; }));
}

// The character in the game's own scene, with all of the game's content registered.
TEST(PlayerTemplateInGameSceneTest, EachPlayerSpawnsArmedAndEveryGunTheShopsSellHasAModelInTheHand) {
    // This test builds its own room instead of using the fixture, because the ground, racks and
    // characters must come from the game's registered content and scene, not from the fixture's
    // hand-made stage.
    RoomOfWorlds room(2, RoomOfWorlds::Transport::InProcess,
                      RoomOfWorlds::DefaultConfig(content_test::ShippedRegistry()));
    for (int i = 0; i < 2; ++i) {
        World::Scope scope(room.World(i));
        content::RegisterGameContent(room.World(i));
        // The lobby the room is made from, where the room's creator makes the wave director.
        room.World(i).Scenes().Register("TestLobby", [](World& lobby) {
            lobby.CreateGameObject("WavesInstance")->AddComponent<WavesInstance>();
            lobby.CreateGameObject("Profile")->AddComponent<TheGameManager>();
        });
        room.World(i).LoadScene("TestLobby");
    }
    ASSERT_TRUE(room.ConnectAll());
    // Runs a call with device i as the current world, the same job the scopes do in the fixture.
    auto on = [&](int i, const std::function<void()>& call) {
        World::Scope scope(room.World(i));
        call();
    };
    on(0, [&] { room.Client(0).CreateRoom("arena", net::RoomOptions{4, true, true}); });
    ASSERT_TRUE(room.StepUntil([&] { return room.Client(0).InRoom(); }));
    on(1, [&] { room.Client(1).JoinRoom("arena"); });
    ASSERT_TRUE(room.StepUntil([&] { return room.Client(1).InRoom(); }));
    for (int i = 0; i < 2; ++i) on(i, [&] { room.Client(i).LoadLevel(content::kGameScene); });

    // Finds the character that device i controls itself, passing over the copy of the other
    // player's. It returns null until the scene has spawned one, which the wait below relies on.
    auto mine = [&](int i) -> ThirdPersonControllerV2* {
        for (auto* c : room.World(i).FindObjectsOfType<ThirdPersonControllerV2>()) {
            if (c->view && c->view->IsMine()) return c;
        }
        return nullptr;
    };
    // The null checks come first, so a missing character just means another step. Waiting for the
    // guns as well covers the delay before the starter pistol is handed out.
    ASSERT_TRUE(room.StepUntil([&] {
        return mine(0) && mine(1) && mine(0)->testCharController->HasGun() &&
               mine(1)->testCharController->HasGun();
    }));
    room.Step(10);

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("device " + std::to_string(i));
        World& w = room.World(i);
        ThirdPersonControllerV2* character = mine(i);
        EXPECT_EQ(Camera::Main(w), character->mainCamera.Get());
        EXPECT_TRUE(character->isGrounded());
        EXPECT_EQ(w.FindObjectsOfType<ThirdPersonControllerV2>().size(), 2u);

        std::vector<std::string> sold;
        for (WallGuns* rack : w.FindObjectsOfType<WallGuns>()) {
            // Racks without a weapon and the one that sells the turret are left out, since neither
            // offers a gun to hold.
            if (!rack->weapon.empty() && rack->weapon != content::kTurretTemplate)
                sold.push_back(rack->weapon);
        }
        // The box's list is read from its template, so the check does not depend on a box standing
        // in the scene at that moment.
        const GameObject* box = w.Prototype("RandomGunBox");
        ASSERT_NE(box, nullptr);
        for (const std::string& gun : box->GetComponent<RandomGunBox>()->weapons) sold.push_back(gun);
        // Keeps the loop below from passing on an empty or shortened list. A gun sold in two
        // places is simply checked twice.
        EXPECT_GE(sold.size(), 6u);
        for (const std::string& name : sold) {
            SCOPED_TRACE(name);
            const GameObject* gun = w.Prototype(name);
            ASSERT_NE(gun, nullptr);
            ASSERT_NE(gun->GetComponent<Item1>(), nullptr);
            const GunID* data = gun->GetComponent<GunID>();
            ASSERT_NE(data, nullptr);
            int models = 0;
            for (const auto& model : character->testCharController->gunsInHandle)
                models += model->ID == data->ID;
            // Models are matched by ID. None would leave a bought gun invisible in the hand, and
            // more than one would make the ID ambiguous.
            EXPECT_EQ(models, 1);
        }
        for (const LogEntry& e : w.GetLog().Entries()) {
            EXPECT_NE(e.level, LogLevel::Error) << e.text;
            EXPECT_NE(e.level, LogLevel::Exception) << e.text;
        }
    }
}

TEST_F(PlayerTemplateTest, TheSettingsPanelOpensFromTheScreenAndMutesTheGame) {
    ASSERT_NO_FATAL_FAILURE(SpawnOwnerAndCopy());
    Transform& screen = owner->personalUI->transform();
    // The panel is looked up while it is still closed; the pointers stay valid as it is opened and
    // shut, because only its active flag changes.
    GameObject* panel = &screen.Find("SettingsPanel")->gameObject();
    GameObject* controls = &screen.Find("MobileUI")->gameObject();
    EXPECT_FALSE(panel->activeSelf());

    Click(0, ScreenRectOf(owner, "SettingsButton").Center());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(controls->activeSelf()) << "the controls make way for the panel";
    Click(0, ScreenRectOf(owner, "SettingsPanel/MuteButton").Center());
    // The volume belongs to device 0's own audio service, so only the device whose button was
    // clicked is checked.
    EXPECT_FLOAT_EQ(W(0).GetService<Audio>().ListenerVolume(), 0.0f);
    EXPECT_TRUE(screen.Find("SettingsPanel/SoundOffLamp")->gameObject().activeSelf());
    Click(0, ScreenRectOf(owner, "SettingsPanel/UnmuteButton").Center());
    EXPECT_FLOAT_EQ(W(0).GetService<Audio>().ListenerVolume(), 1.0f);
    Click(0, ScreenRectOf(owner, "SettingsPanel/CloseButton").Center());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(controls->activeSelf());
}

}  // namespace
