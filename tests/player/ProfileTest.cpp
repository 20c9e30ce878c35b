// The device's player profile: one per device for the whole run, and the nickname it saves.
#include "match/profile/TheGameManager.h"
#include "persistence/CloudSave.h"
#include "persistence/PersistenceTestUtil.h"
#include "support/LogMatchers.h"

using namespace platform;
using test_support::HasLogEntry;

namespace {

class ProfileTest : public persistence_test::OnlineWorld {};

TEST_F(ProfileTest, TheFirstProfileStaysAcrossScenesAndALaterOneRemovesItself) {
    // Both scenes create a profile, so loading the second puts a newcomer beside the survivor of
    // the first.
    world.Scenes().Register("Lobby", [](World& w) { w.CreateGameObject("Profile")->AddComponent<TheGameManager>(); });
    world.Scenes().Register("Game", [](World& w) { w.CreateGameObject("LateProfile")->AddComponent<TheGameManager>(); });
    EXPECT_EQ(TheGameManager::Instance(), nullptr);
    world.LoadScene("Lobby");
    Step();
    TheGameManager* first = TheGameManager::Instance();
    ASSERT_NE(first, nullptr);
    // These values act as markers: a fresh profile taking over would not carry them.
    first->playerName = "Ana";
    first->characterSelected = 2;

    world.LoadScene("Game");
    Step(2);
    EXPECT_EQ(TheGameManager::Instance(), first);
    EXPECT_EQ(first->playerName, "Ana");
    EXPECT_EQ(first->characterSelected, 2);
    EXPECT_EQ(world.FindObjectsOfType<TheGameManager>().size(), 1u);
    // The lookup is by object name, so the late profile must take its whole object with it, not
    // just its component.
    EXPECT_EQ(world.Find("LateProfile"), nullptr);
}

TEST_F(ProfileTest, TheNicknameComesFromTheFieldAndIsSavedToTheCloudStore) {
    SignIn();
    world.CreateGameObject("CloudSave")->AddComponent<CloudSave>();
    auto* profile = world.CreateGameObject("Profile")->AddComponent<TheGameManager>();
    auto* field = world.CreateGameObject("NickNameField")->AddComponent<InputField>();
    profile->inputField = field;
    field->SetText("Rook");
    // One call does two things: it copies the field's text into playerName and passes the name on
    // to the cloud save.
    profile->UpdatePlayerName();
    EXPECT_EQ(profile->playerName, "Rook");
    // The save is not finished when the call returns, so a few frames pass before the store is
    // read.
    Step(5);
    EXPECT_EQ(Stored({"NickName"}), (std::map<std::string, std::string>{{"NickName", "Rook"}}));
}

TEST_F(ProfileTest, WithoutAFieldOrACloudSaveTheNameIsLoggedNotLost) {
    auto* profile = world.CreateGameObject("Profile")->AddComponent<TheGameManager>();
    profile->playerName = "Ana";
    // With no field there is no text to take, so the old name must survive and the error must say
    // so.
    profile->UpdatePlayerName();
    EXPECT_EQ(profile->playerName, "Ana");
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Error, "The profile has no nickname field; the nickname is unchanged."));

    // Now the field exists but the cloud save does not. The new name still has to reach the
    // profile; only the saving is skipped, with a different error.
    auto* field = world.CreateGameObject("NickNameField")->AddComponent<InputField>();
    field->SetText("Rook");
    profile->inputField = field;
    profile->UpdatePlayerName();
    EXPECT_EQ(profile->playerName, "Rook");
    EXPECT_THAT(log(),
                HasLogEntry(LogLevel::Error, "No cloud save on this device; the nickname is kept but not saved."));
}

}  // namespace
