// The character menu: the model of the upgrade level, skins, the points label and the upgrade button.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "match/flow/FunkyLoaderController.h"
#include "match/lobby/UI_CustomMatch_Logic.h"
#include "match/profile/CharacterSelectionController.h"
#include "match/profile/CharacterSelectionData.h"
#include "match/profile/TheGameManager.h"
#include "match/upgrades/UpgradesManager.h"
#include "persistence/CloudSave.h"
#include "persistence/PersistenceTestUtil.h"
#include "platform/data/Resources.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"
#include "player/stats/PlayerStatsAsset.h"
#include "support/LogMatchers.h"

using namespace platform;
using test_support::HasLogEntry;

namespace {

// Resources with the stats asset and a three-step table whose first step costs 500.
struct TableResources {
    // The process id and the counter together keep the folders of parallel runs and of successive
    // tests apart, so the destructor deletes nothing that another test still uses.
    TableResources() {
        static int counter = 0;
        root = std::filesystem::temp_directory_path() /
               ("character-menu-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(root / "Stats");
        std::filesystem::create_directories(root / "Upgrades");
        // The world reads its resources from this root instead of the default one, so the stats
        // asset has to be copied in beside the custom table.
        std::filesystem::copy_file(DefaultResourcesRoot() / "Stats/PlayerStats.json",
                                   root / "Stats/PlayerStats.json");
        // Three steps make 3 the top level. Only the first has a modifier, Health +20, so levels
        // 1, 2 and 3 all give the same bonus.
        std::ofstream(root / "Upgrades/PlayerUpgradesData.json") << R"({"type": "SO_PlayerUpgradeTable",
          "PlayerUpgrades": [{"Cost": 500, "ModifiersToAdd": [
                               {"StatToModify": "Health", "OperationToApply": "Sum", "ValueToApply": 20}]}, {"Cost": 500, "ModifiersToAdd": []},
                             {"Cost": 900, "ModifiersToAdd": []}]})";
    }
    ~TableResources() { std::filesystem::remove_all(root); }
    WorldConfig Config() const {
        WorldConfig config = test_support::QuietConfig();
        config.resourcesRoot = root;
        return config;
    }
    std::filesystem::path root;
};

// The order of the bases matters. TableResources is built first, so its files exist when Config()
// is handed to the world, and it is destroyed last, so the folder outlives the world that reads
// it.
class CharacterMenuTest : public TableResources, public test_support::WorldFixture {
protected:
    CharacterMenuTest() : WorldFixture(Config()) {}

    // The backend has to be in place before the services initialise, and sign-in has to finish
    // before CloudSave and the profile are created. Each task is stepped to its end because it
    // completes only as frames pass.
    void SetUp() override {
        world.GetService<Screen>().SetResolution(1280, 720);
        OnlineServices& services = world.GetService<OnlineServices>();
        services.UseBackend(backend);
        auto init = services.InitializeAsync();
        persistence_test::StepUntilDone(world, init);
        auto signIn = services.SignInAnonymouslyAsync();
        persistence_test::StepUntilDone(world, signIn);
        world.CreateGameObject("CloudSave")->AddComponent<CloudSave>();
        profile = world.CreateGameObject("Profile")->AddComponent<TheGameManager>();
        // The menu creates its skin buttons from this template by name. The Button is what the
        // skin test presses.
        world.Templates().Register("SkinButton", [](GameObject& root) {
            RectOf(root).size = glm::vec2(100.0f, 40.0f);
            root.AddComponent<Image>();
            root.AddComponent<Button>();
        });
        for (int i = 0; i < 4; ++i) skins.push_back(Material::Create("Skin" + std::to_string(i)));
        BuildMenu(3);
    }

    // Three models under the holder, the menu closed over a lobby canvas, skin buttons placed
    // around the screen height 300.
    void BuildMenu(int models) {
        holder = world.CreateGameObject("Holder");
        for (int i = 0; i < models; ++i) {
            GameObject* model = world.CreateGameObject("Model" + std::to_string(i), &holder->transform());
            world.CreateGameObject("Mesh", &model->transform())
                ->AddComponent<SkinnedMeshRenderer>()
                ->SetMaterial(skins[0]);
            // Exactly one model starts active, the same one the menu is given as
            // lastCharacterSelected.
            model->SetActive(i == 0);
        }
        lobbyCanvas = world.CreateGameObject("LobbyCanvas");
        menuObject = world.CreateGameObject("Menu");
        // Inactive before any component is added, so the menu does not wake up while its
        // references are still unset.
        menuObject->SetActive(false);
        menuObject->AddComponent<UiRect>();
        menuObject->AddComponent<Canvas>();
        GameObject* skinPlace = world.CreateGameObject("SkinPlace", &menuObject->transform());
        UiRect& place = RectOf(*skinPlace);
        // With anchors and size at zero, anchoredPosition is measured from the corner of the
        // canvas, which gives the height of 300 that the button test counts from.
        place.anchorMin = place.anchorMax = glm::vec2(0.0f);
        place.size = glm::vec2(0.0f);
        place.anchoredPosition = glm::vec2(100.0f, 300.0f);

        data = menuObject->AddComponent<CharacterSelectionData>();
        data->materials = skins;
        // Starts at the renderer of model 0. The controller has to point it at the model it shows,
        // or a chosen skin would land on a hidden one.
        data->meshRenderer =
            Model(0).transform().GetChild(0)->gameObject().GetComponent<SkinnedMeshRenderer>();
        data->canvasParent = skinPlace;
        data->skinButtonPrefab = "SkinButton";
        menu = menuObject->AddComponent<CharacterSelectionController>();
        menu->characterHolder = &holder->transform();
        menu->lastCharacterSelected = &Model(0);
        menu->lobbyCanvas = lobbyCanvas;
        menu->charSelectionData = data;
        menu->Upgrade_Button =
            world.CreateGameObject("Upgrade", &menuObject->transform())->AddComponent<Button>();
        menu->UpgradePoints_Text =
            world.CreateGameObject("Points", &menuObject->transform())->AddComponent<Text>();
    }
    // Writes through the online services, not through the menu or its manager, so those see the
    // new values only after a load of their own.
    void Store(int points, int level) {
        std::map<std::string, CloudValue> entries{{"UpgradePoints", CloudValue(std::to_string(points))},
                                                  {"UpgradeLevel", CloudValue(std::to_string(level))}};
        auto save = world.GetService<OnlineServices>().ForceSaveAsync(std::move(entries));
        persistence_test::StepUntilDone(world, save);
    }
    // Opens the menu and lets its loads finish.
    void Open() {
        menu->CallMethod("OpenCharacterSelectionMenu");
        // Ten frames are enough while the backend answers without delay. Tests that slow it down
        // wait for a task instead.
        Step(10);
    }
    GameObject& Model(int i) { return holder->transform().GetChild(i)->gameObject(); }
    // Returns the index of the one active model, -1 if there is none. Once the value is -2 it
    // stays so: with three active models it goes 0, -2, -2.
    int ShownModel() {
        int shown = -1;
        for (int i = 0; i < holder->transform().ChildCount(); ++i) {
            if (Model(i).activeSelf()) shown = shown == -1 ? i : -2;
        }
        return shown;  // -2: more than one
    }
    Button& UpgradeButton() { return *menu->Upgrade_Button.Get(); }
    std::string PointsText() { return menu->UpgradePoints_Text.Get()->text; }

    // Kept by the fixture as well as by the services, so a test can slow the answers after the
    // menu has opened.
    std::shared_ptr<test_support::OnlineTestBackend> backend =
        std::make_shared<test_support::OnlineTestBackend>();
    std::vector<std::shared_ptr<Material>> skins;
    TheGameManager* profile = nullptr;
    GameObject* holder = nullptr;
    GameObject* lobbyCanvas = nullptr;
    GameObject* menuObject = nullptr;
    CharacterSelectionData* data = nullptr;
    CharacterSelectionController* menu = nullptr;
};

TEST_F(CharacterMenuTest, OpeningShowsTheModelOfTheLevelInTheDefaultSkinAndRemembersIt) {
    Store(0, 2);
    Open();
    EXPECT_FALSE(lobbyCanvas->activeSelf());
    EXPECT_TRUE(menuObject->activeSelf());
    // The level is used directly as the index of the model, counting from 0.
    EXPECT_EQ(ShownModel(), 2);
    EXPECT_EQ(profile->characterSelected, 2);
    EXPECT_EQ(profile->skinSelected, 0);
    EXPECT_EQ(profile->materialSkin, skins[0]);
    EXPECT_EQ(data->meshRenderer.Get(), Model(2).GetComponentInChildren<SkinnedMeshRenderer>());

    menu->CallMethod("CloseCharacterSelectionMenu");
    EXPECT_TRUE(lobbyCanvas->activeSelf());
    EXPECT_FALSE(menuObject->activeSelf());
}

// There are three models, so level 5 has no child to show. Model 1 and its skin 2 must stay, both
// on screen and in the profile, instead of every model being hidden.
TEST_F(CharacterMenuTest, ALevelWithoutAModelKeepsTheModelAndSkinShown) {
    menu->OnUpdateCharacterLevelResponse(1);
    data->SelectMaterial(2);
    menu->OnUpdateCharacterLevelResponse(5);
    EXPECT_EQ(ShownModel(), 1);
    EXPECT_EQ(profile->characterSelected, 1);
    EXPECT_EQ(profile->skinSelected, 2);
    EXPECT_EQ(Model(1).GetComponentInChildren<SkinnedMeshRenderer>()->GetMaterial(), skins[2]);
}

TEST_F(CharacterMenuTest, SkinButtonsStepDownFromAboveTheirPlaceAndEachWearsItsSkin) {
    Store(0, 1);
    Open();
    GameObject* place = data->canvasParent.Get();
    ASSERT_EQ(place->transform().ChildCount(), 4);
    std::vector<float> heights;
    for (Transform* button : place->transform().Children())
        heights.push_back(RectOf(button->gameObject()).ScreenPosition().y);
    // The first button sits 120 above the place at 300 and each next one 120 lower: 420, 300, 180,
    // 60.
    EXPECT_THAT(heights, ::testing::ElementsAre(420.0f, 300.0f, 180.0f, 60.0f));

    // The fourth button has id 3, so it must put on skins[3], not the skin of the last button
    // created or of the one before.
    place->transform().GetChild(3)->gameObject().GetComponent<Button>()->Press();
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "id: 3"));
    EXPECT_EQ(Model(1).GetComponentInChildren<SkinnedMeshRenderer>()->GetMaterial(), skins[3]);
    EXPECT_EQ(profile->skinSelected, 3);
    EXPECT_EQ(profile->materialSkin, skins[3]);
}

// The label is padded with zeros to five digits, and longer numbers are shown whole. The button
// needs more points than the price: at level 0 the price is 500, so 500 is not enough, while 501
// pays the same price at level 1. At level 3 no step is left and the button disappears, whatever
// the points.
TEST_F(CharacterMenuTest, ThePointsLabelAndTheUpgradeButtonFollowTheStoreAndTheTable) {
    struct Case {
        int points;
        int level;
        const char* label;
        bool shown;
        bool interactable;
    };
    for (const Case& c : {Case{420, 0, "00420", true, false}, Case{500, 0, "00500", true, false},
                          Case{501, 1, "00501", true, true}, Case{123456, 2, "123456", true, true},
                          Case{9000, 3, "09000", false, false}}) {
        Store(c.points, c.level);
        Open();
        EXPECT_EQ(PointsText(), c.label);
        EXPECT_EQ(UpgradeButton().gameObject().activeSelf(), c.shown) << c.points << " at level " << c.level;
        if (c.shown) {
            EXPECT_EQ(UpgradeButton().interactable, c.interactable) << c.points << " at level " << c.level;
        }
        // Closing makes the next Open load the values stored for the next case.
        menu->CallMethod("CloseCharacterSelectionMenu");
    }
}

TEST_F(CharacterMenuTest, TheUpgradeButtonBuysTheNextLevelAndShowsItsModel) {
    Store(501, 0);
    Open();
    ASSERT_TRUE(UpgradeButton().interactable);
    // The button has no call of its own in this menu, so the handler is attached by name before
    // the press.
    UpgradeButton().onClick.AddCall(menu, "OnUpgradeButtonClicked");
    UpgradeButton().Press();
    Step(10);
    // 501 - 500 leaves 1, which is below the next price of 500, so the button also goes inactive.
    EXPECT_EQ(PointsText(), "00001");
    EXPECT_FALSE(UpgradeButton().interactable);
    EXPECT_EQ(ShownModel(), 1);
    EXPECT_EQ(profile->characterSelected, 1);

    // Closed, the menu no longer hears the manager.
    menu->CallMethod("CloseCharacterSelectionMenu");
    Store(7777, 2);
    // Makes the manager load the 7777 just stored. The label keeps its old text because the menu
    // stopped listening when it closed.
    FireAndForget(UpgradesManager::Instance()->GetUpgradePoints());
    Step(10);
    EXPECT_EQ(PointsText(), "00001");
}

// A slow store answers a few frames late. A purchase waits for the level while the menu is opened
// again (its reloads) and a match adds points: they run one after another and nothing is lost.
TEST_F(CharacterMenuTest, APurchaseAReloadAndAddedPointsInterleaveWithoutLoss) {
    Store(1000, 0);
    Open();
    // Set after Open, so the first load is quick and just the purchase and what follows it are
    // slow.
    backend->SetDelayFrames(3);
    UpgradesManager* upgrades = UpgradesManager::Instance();
    int pointsHeard = 0;
    upgrades->onUpgradePointsUpdated.Add([&](int) { ++pointsHeard; });
    UpgradeButton().onClick.AddCall(menu, "OnUpgradeButtonClicked");
    UpgradeButton().Press();
    // Stops in the middle of the purchase, once the points have come back. The limit of 20 frames
    // keeps a lost event from hanging the test, and the assertion after it reports that case.
    for (int i = 0; i < 20 && pointsHeard == 0; ++i) Step();  // the purchase has reloaded the points
    ASSERT_EQ(pointsHeard, 1);
    menu->CallMethod("CloseCharacterSelectionMenu");
    menu->CallMethod("OpenCharacterSelectionMenu");
    upgrades->ModifyUpgradePointsFromWaves(2);
    // Taken after the reloads and the added points are queued, so waiting for it covers all of
    // them.
    const Task<void> done = upgrades->WhenIdle();
    persistence_test::StepUntilDone(world, done, 200);

    auto stored = world.GetService<OnlineServices>().LoadAsync({"UpgradePoints", "UpgradeLevel"});
    persistence_test::StepUntilDone(world, stored);
    // Read from the store itself: 1000 - 500 for the level + 2000 for the waves = 2500. A reload
    // or an addition that overwrote the purchase would show up as another sum or as level 0.
    EXPECT_EQ(stored.Result(), (std::map<std::string, std::string>{{"UpgradeLevel", "1"}, {"UpgradePoints", "2500"}}));
    EXPECT_EQ(PointsText(), "02500");
    EXPECT_EQ(ShownModel(), 1);
    EXPECT_EQ(upgrades->PendingPoints(), 0);
    EXPECT_THAT(log(), test_support::HasNoEntriesOf(LogLevel::Error));
}

// The button takes the top-level test and the price from one level: a load of the store client's
// cache under way (it reads 0 until it answers) does not bring the button back at the top level.
TEST_F(CharacterMenuTest, TheUpgradeButtonReadsOneLevelWhileTheStoreReloadsIt) {
    Store(9000, 3);
    Open();
    ASSERT_FALSE(UpgradeButton().gameObject().activeSelf());
    backend->SetDelayFrames(3);
    auto reload = CloudSave::Instance()->GetUpgradeLevel();
    // Calls the handler while the reload is under way. 9000 points would pay for any step of the
    // table, so the button stays hidden only if the top level is still recognised.
    menu->OnUpdateUpgradePointsTextAndButtonResponse(9000);
    EXPECT_FALSE(UpgradeButton().gameObject().activeSelf());
    persistence_test::StepUntilDone(world, reload);
    EXPECT_THAT(log(), test_support::HasNoEntriesOf(LogLevel::Error));
}

// The custom-match screen opens with the overlay gone, the upgrades of the level applied to the
// player stats and the character of the level shown, while the character menu stays closed.
TEST_F(CharacterMenuTest, TheCustomMatchScreenAppliesTheUpgradesAndShowsTheCharacterOfTheLevel) {
    auto* overlay = world.CreateGameObject("Overlay")->AddComponent<FunkyLoaderController>();
    Store(0, 2);
    auto& health = *SO_PlayerStats::Instance().PlayerStats()[CustomEnums::PlayerStats::Health];
    // Read before the screen opens, as the upgrades change this same stat object.
    const float base = health.GetStat();

    GameObject* screen = world.CreateGameObject("CustomMatch");
    // Kept inactive until the controller is assigned, because activating the screen starts its
    // work at once. The overlay is expected to be gone even before the next frame.
    screen->SetActive(false);
    screen->AddComponent<UI_CustomMatch_Logic>()->characterSelectionController = menu;
    screen->SetActive(true);
    EXPECT_FALSE(overlay->gameObject().activeSelf());
    Step(10);
    // Level 2 includes the first two steps: +20 from the first and nothing from the second.
    EXPECT_FLOAT_EQ(health.GetStat(), base + 20.0f);
    EXPECT_EQ(ShownModel(), 2);
    EXPECT_EQ(profile->characterSelected, 2);
    EXPECT_FALSE(menuObject->activeSelf());
    EXPECT_THAT(log(), test_support::HasNoEntriesOf(LogLevel::Exception));
}

}  // namespace
