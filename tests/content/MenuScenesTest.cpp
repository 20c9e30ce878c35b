// The menu scenes driven through their buttons on one device with the in-process room server: the
// quick-join road, the custom-room road, leaving, and coming back from the lobby screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "content/CharacterLooks.h"
#include "content/MenuScenes.h"
#include "content/StoreWindow.h"
#include "identity/store/IAPsTracker.h"
#include "match/flow/NetworkHandler.h"
#include "match/lobby/DisconnectToServer.h"
#include "match/profile/TheGameManager.h"
#include "match/upgrades/UpgradesManager.h"
#include "persistence/CloudSave.h"
#include "platform/input/Input.h"
#include "platform/online/OnlineServices.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"
#include "support/LogMatchers.h"
#include "support/OnlineTestBackend.h"
#include "support/RoomOfWorlds.h"

using namespace platform;
using test_support::HasLogEntry;
using test_support::RoomOfWorlds;

namespace {

class MenuScenesTest : public ::testing::Test {
protected:
    MenuScenesTest() : scope(device) {}

    // Every binding of the menus names a real method, every template exists: nothing is refused.
    void TearDown() override {
        // This also holds for the test without a room server: a failed connection must be handled
        // without leaving an error or exception entry.
        EXPECT_THAT(device.GetLog(), test_support::HasNoEntriesOf(LogLevel::Error));
        EXPECT_THAT(device.GetLog(), test_support::HasNoEntriesOf(LogLevel::Exception));
    }

    void SetUp() override {
        device.GetService<Screen>().SetResolution(1280, 720);
        content::RegisterMenuScenes(device);
        content::RegisterStoreTemplates(device);
        // A stand-in for the game scene: it only needs to send every disconnect to the main menu.
        device.Scenes().Register(content::kGameScene, [](World& w) {
            w.CreateGameObject("NetworkHandler")->AddComponent<NetworkHandler>();
        });
        // What the first scene leaves behind: the signed-in services and the kept objects.
        ASSERT_TRUE(room.SignIn(0, backend));
        for (const char* name : {"CloudSave", "Profile", "Disconnect"}) {
            GameObject* kept = device.CreateGameObject(name);
            device.DontDestroyOnLoad(kept);
        }
        device.Find("CloudSave")->AddComponent<CloudSave>();
        device.Find("Profile")->AddComponent<TheGameManager>();
        device.Find("Disconnect")->AddComponent<DisconnectToServer>();

        device.LoadScene(content::kMenuMainScene);
        room.Step(2);
        ASSERT_EQ(device.ActiveSceneName(), content::kMenuMainScene);
    }

    // Presses and releases the mouse over the middle of a widget, as a player would.
    void Click(const std::string& widget) {
        GameObject* go = device.Find(widget);
        // A fatal assertion in a helper leaves only the helper. The test itself goes on, with the
        // failure recorded.
        ASSERT_NE(go, nullptr) << widget << " is not on screen in " << device.ActiveSceneName();
        // The position is read from the live layout at each click, so a test keeps working when a
        // widget is moved.
        const glm::vec2 at = RectOf(*go).ScreenRect().Center();
        Input& input = device.GetService<Input>();
        input.PointerDown(kMouseLeftPointer, at);
        input.PointerUp(kMouseLeftPointer, at);
        room.Step(2);
    }
    // The click gives the field the focus before the text is sent. Typing adds to what the field
    // already holds: "Ark" followed by "s" gives "Arks".
    void Type(const std::string& field, const std::string& text) {
        Click(field);
        device.GetService<Input>().TypeText(text);
        room.Step(2);
    }
    // Returns false when the time runs out, so callers assert on it. Short limits are passed for
    // plain scene changes, the default for those that wait on the room server.
    bool ReachScene(const std::string& scene, double seconds = 10.0) {
        return room.StepUntil([&] { return device.ActiveSceneName() == scene; }, seconds);
    }
    // The button must exist by that name and carry a Button, since the result is dereferenced
    // directly.
    Button& ButtonNamed(const std::string& name) { return *device.Find(name)->GetComponent<Button>(); }
    // Puts the player's points and level in the cloud save as decimal strings and waits for the
    // save to finish. It has to run before the character menu is opened, which shows these values.
    void Store(int points, int level) {
        std::map<std::string, CloudValue> entries{{"UpgradePoints", CloudValue(std::to_string(points))},
                                                  {"UpgradeLevel", CloudValue(std::to_string(level))}};
        auto save = device.GetService<OnlineServices>().ForceSaveAsync(std::move(entries));
        ASSERT_TRUE(room.StepUntil([&] { return save.IsCompleted(); }));
    }
    // False both for an object that is not found and for one hidden by itself or by a parent, so a
    // test need not tell the two apart.
    bool Shown(const std::string& path) {
        GameObject* go = device.Find(path);
        return go && go->activeInHierarchy();
    }
    net::NetworkClient& network() { return room.Client(0); }

    // The order of these members matters: the room must exist before the reference to its world,
    // and that reference before the scope built from it. Destruction runs the other way, so the
    // scope ends while its world is still alive.
    RoomOfWorlds room{1, RoomOfWorlds::Transport::InProcess};
    World& device = room.World(0);
    World::Scope scope;
    std::shared_ptr<test_support::OnlineTestBackend> backend =
        std::make_shared<test_support::OnlineTestBackend>();
};

TEST_F(MenuScenesTest, PlayQuickJoinsARoomWithoutLimitAndOpensTheGameScene) {
    Click("PlayButton");
    ASSERT_TRUE(ReachScene(content::kQuickJoinScene, 1.0));
    ASSERT_TRUE(ReachScene(content::kGameScene));
    ASSERT_TRUE(network().InRoom());
    EXPECT_EQ(network().CurrentRoom()->MaxPlayers(), 0);
    EXPECT_TRUE(network().CurrentRoom()->IsVisible());
    // The menu's scene buttons set the frame pacing for the rest of the run.
    EXPECT_EQ(device.GetService<QualitySettings>().VSyncCount(), 1);
    EXPECT_EQ(device.GetService<QualitySettings>().TargetFrameRate(), 60);
}

TEST_F(MenuScenesTest, ACustomRoomIsCreatedFromTheLobbyAndLeavingLeadsBackToTheMenu) {
    Click("CustomMatchButton");
    ASSERT_TRUE(ReachScene(content::kConnectingScene, 1.0));
    ASSERT_TRUE(ReachScene(content::kLobbyScene));
    EXPECT_TRUE(network().InLobby());
    Click("JoinLobbyButton");
    // The lobby scene opens before the client is in the custom lobby, so the change of lobby is
    // awaited separately.
    ASSERT_TRUE(room.StepUntil([&] { return network().CurrentLobby() == "customLobby"; }));

    // Room names need more than three characters.
    Type("CreateRoomField", "Ark");
    EXPECT_FALSE(ButtonNamed("CreateRoomButton").interactable);
    // The fourth character passes the length rule. The line break ends the entry and does not
    // become part of the name, as the check for "Arks" shows.
    Type("CreateRoomField", "s\n");
    EXPECT_TRUE(ButtonNamed("CreateRoomButton").interactable);
    Click("CreateRoomButton");
    ASSERT_TRUE(ReachScene(content::kGameScene));
    ASSERT_TRUE(network().InRoom());
    EXPECT_EQ(network().CurrentRoom()->Name(), "Arks");
    EXPECT_EQ(network().CurrentRoom()->MaxPlayers(), 4);
    EXPECT_EQ(*DisconnectToServer::nbrjoueur, 1);

    network().Disconnect();
    ASSERT_TRUE(ReachScene(content::kMenuMainScene));
    EXPECT_THAT(device.GetLog(), HasLogEntry(LogLevel::Info, "Last Player and Delete"));
    EXPECT_NE(device.Find("PlayButton"), nullptr);
}

TEST_F(MenuScenesTest, TheCharacterMenuShowsTheLevelsModelWearsSkinsAndBuysTheNextLevel) {
    Store(15001, 1);  // the shipped table: the step from level 1 costs 15000
    Click("CharacterButton");
    ASSERT_TRUE(Shown("CharacterMenu"));
    EXPECT_FALSE(Shown("MenuCanvas"));
    ASSERT_TRUE(room.StepUntil([&] { return Shown("CharacterHolder/Level1"); }));
    // The new manager's own start-up loads follow the menu's; each level it hears resets the skin.
    const Task<void> loads = UpgradesManager::Instance()->WhenIdle();
    ASSERT_TRUE(room.StepUntil([&] { return loads.IsCompleted(); }));
    EXPECT_FALSE(Shown("CharacterHolder/Level0"));
    EXPECT_EQ(device.Find("CharacterMenu/Points")->GetComponent<Text>()->text, "15001");
    EXPECT_TRUE(ButtonNamed("UpgradeButton").interactable);

    // One button per skin, made when the menu first opened; the third one wears skin 2.
    GameObject* skins = device.Find("CharacterMenu/SkinButtons");
    ASSERT_EQ(skins->transform().ChildCount(), 4);
    const glm::vec2 at = RectOf(skins->transform().GetChild(2)->gameObject()).ScreenRect().Center();
    device.GetService<Input>().PointerDown(kMouseLeftPointer, at);
    device.GetService<Input>().PointerUp(kMouseLeftPointer, at);
    room.Step(2);
    TheGameManager* profile = TheGameManager::Instance();
    const auto worn =
        device.Find("CharacterHolder/Level1/Body")->GetComponent<SkinnedMeshRenderer>()->GetMaterial();
    EXPECT_EQ(profile->skinSelected, 2);
    EXPECT_EQ(profile->materialSkin, worn);
    EXPECT_EQ(profile->characterSelected, 1);
    EXPECT_EQ(RectOf(*device.Find("CharacterMenu/WornSkinFrame")).anchoredPosition,
              RectOf(*device.Find("CharacterMenu/Swatch2")).anchoredPosition)
        << "the worn skin is marked";

    Click("UpgradeButton");
    ASSERT_TRUE(room.StepUntil([&] { return Shown("CharacterHolder/Level2"); }));
    EXPECT_EQ(device.Find("CharacterMenu/Points")->GetComponent<Text>()->text, "00001");
    EXPECT_FALSE(ButtonNamed("UpgradeButton").interactable);
    EXPECT_EQ(profile->characterSelected, 2);
    EXPECT_EQ(profile->skinSelected, 0);  // a new model starts in the default skin

    Click("CloseButton");
    EXPECT_FALSE(Shown("CharacterMenu"));
    EXPECT_TRUE(Shown("MenuCanvas"));
}

// The menu's character is the one the game will show: a menu built after a choice shows the profile's
// model in the profile's skin.
TEST_F(MenuScenesTest, AMenuBuiltAfterAChoiceShowsTheProfilesCharacterAndSkin) {
    TheGameManager* profile = TheGameManager::Instance();
    const auto& skins = content::looks::SkinMaterials();
    profile->characterSelected = 1;
    profile->skinSelected = 3;
    profile->materialSkin = skins[3];
    device.LoadScene(content::kMenuMainScene);
    room.Step(2);
    EXPECT_TRUE(Shown("CharacterHolder/Level1"));
    EXPECT_FALSE(Shown("CharacterHolder/Level0"));
    EXPECT_EQ(device.Find("CharacterHolder/Level1/Body")->GetComponent<SkinnedMeshRenderer>()->GetMaterial(),
              skins[3]);
}

// No room server answers: quick join gives up with the connection and the player is back in the menu.
TEST_F(MenuScenesTest, WithoutARoomServerQuickJoinLeadsBackToTheMenu) {
    // The settings are changed before Play is clicked, because that click starts the connection.
    network().Settings().serverHost = "127.0.0.1";
    network().Settings().serverPort = 9;  // discard: nothing answers there
    network().Settings().connectTimeoutSeconds = 0.5f;
    Click("PlayButton");
    ASSERT_TRUE(ReachScene(content::kQuickJoinScene, 1.0));
    // The wait is bounded by the real clock, and the short sleep lets real time pass between
    // frames while the connection attempt runs out. Fifteen seconds leave ample room over the
    // half-second timeout.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (device.ActiveSceneName() != content::kMenuMainScene &&
           std::chrono::steady_clock::now() < deadline) {
        room.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(device.ActiveSceneName(), content::kMenuMainScene);
    EXPECT_FALSE(network().IsConnected());
}

// Back from the lobby screen the client is still connected; quick join must still find a room.
TEST_F(MenuScenesTest, PlayAfterBackingOutOfTheLobbyStillReachesAGame) {
    Click("CustomMatchButton");
    ASSERT_TRUE(ReachScene(content::kLobbyScene));
    Click("BackButton");
    ASSERT_TRUE(ReachScene(content::kMenuMainScene, 1.0));
    // Confirms the starting point of the test: without a live connection, the second half would
    // only repeat the plain quick join.
    ASSERT_TRUE(network().IsConnected());

    Click("PlayButton");
    ASSERT_TRUE(ReachScene(content::kGameScene));
    EXPECT_TRUE(network().InRoom());
}

TEST_F(MenuScenesTest, TheStoreSellsBoostPacksFromItsCards) {
    GameObject* kept = device.CreateGameObject("Purchases");
    device.DontDestroyOnLoad(kept);
    IAPsTracker* tracker = kept->AddComponent<IAPsTracker>();
    // Two packs of the first boost are owned and no supporter tier, so the later amounts and the
    // hidden button can only come from the purchases made here.
    std::map<std::string, CloudValue> owned{{"iap_boost1", CloudValue("2")}, {"iap_boost2", CloudValue("0")},
                                            {"support_project1", CloudValue("False")},
                                            {"support_project2", CloudValue("False")},
                                            {"support_project3", CloudValue("False")}};
    auto save = device.GetService<OnlineServices>().ForceSaveAsync(std::move(owned));
    ASSERT_TRUE(room.StepUntil([&] { return save.IsCompleted(); }));

    EXPECT_FALSE(Shown("MenuCanvas/StoreWindow"));
    Click("StoreButton");
    ASSERT_TRUE(Shown("MenuCanvas/StoreWindow/Boosts"));
    EXPECT_FALSE(Shown("MenuCanvas/StoreWindow/Supporters")) << "the window opens on the first tab";
    room.Step(3);
    EXPECT_EQ(device.Find("Boost1Amount")->GetComponent<Text>()->text, "2");
    // The full path names the Buy button of this one card.
    Click("MenuCanvas/StoreWindow/Boosts/Cards/Sword boost/Buy");
    room.Step(3);
    // The two boosts already owned plus the five in the pack make 7, in the tracker and on the
    // label alike.
    EXPECT_EQ(tracker->boost1amount, 7);
    EXPECT_EQ(device.Find("Boost1Amount")->GetComponent<Text>()->text, "7");

    Click("SupportersTab");
    Click("SilverButton");
    room.Step(3);
    EXPECT_TRUE(tracker->subscriptionSilver);
    EXPECT_FALSE(Shown("MenuCanvas/StoreWindow/Supporters/SilverButton")) << "an owned tier is not sold again";
    EXPECT_TRUE(Shown("MenuCanvas/StoreWindow/Supporters/GoldButton"));
    Click("MenuCanvas/StoreWindow/CloseButton");
    EXPECT_FALSE(Shown("MenuCanvas/StoreWindow"));
}

}  // namespace
