/*
 * Runs the game's first scene in a headless world against an in-memory online backend and drives
 * it by taps on named buttons. The fixture loads the scene, and each test then steps frames until
 * a condition holds or its time runs out. One test follows a guest from sign-in through the intro
 * video to the main menu, and checks what outlives the scene change. The other checks that the
 * Google button reports a missing setup without opening a browser.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "content/GameContent.h"
#include "identity/signin/UI_ConnectSocial_Logic.h"
#include "match/flow/FunkyLoaderController.h"
#include "match/lobby/DisconnectToServer.h"
#include "match/profile/TheGameManager.h"
#include "persistence/CloudSave.h"
#include "persistence/UGSInitialization.h"
#include "platform/input/Input.h"
#include "platform/online/OnlineServices.h"
#include "platform/online/SqliteBackend.h"
#include "platform/render/Screen.h"
#include "platform/system/Browser.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiRect.h"
#include "platform/video/VideoPlayer.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class SignInSceneTest : public test_support::WorldFixture {
protected:
    // The backend goes in before the scene loads, so the scene's objects start against it. Each
    // test opens its own in-memory database, so no player data carries over from another test.
    SignInSceneTest() {
        world.GetService<Screen>().SetResolution(1280, 720);
        world.GetService<OnlineServices>().UseBackend(SqliteBackend::OpenInMemory());
        content::RegisterGameContent(world);
        world.LoadScene(content::kFirstScene);
        Step(3);
    }

    // The condition is tested before each step and once more on return, so it must be safe to call
    // repeatedly. The limit is simulated time: if dt were 0.02, 1.0 second would allow at most 50
    // steps.
    template <class Pred>
    bool StepUntil(Pred pred, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / dt) && !pred(); ++i) Step();
        return pred();
    }

    // A tap on the centre of a named object's rectangle, through the event system.
    void Tap(const std::string& objectName) {
        GameObject* target = world.Find(objectName);
        // A failed assertion here leaves only this helper; the calling test runs on.
        ASSERT_NE(target, nullptr) << objectName;
        const glm::vec2 at = target->GetComponent<UiRect>()->ScreenRect().Center();
        auto& input = world.GetService<Input>();
        input.PointerDown(0, at);
        // Press and release fall in separate frames, so the event system sees the button held
        // before it is let go.
        Step();
        input.PointerUp(0, at);
        Step();
    }
};

TEST_F(SignInSceneTest, GuestSignInPlaysTheIntroThenOpensTheMainMenu) {
    EXPECT_EQ(world.ActiveSceneName(), "SignIn");
    GameObject* guest = world.Find("AnonymousSignInButton");
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->GetComponentInChildren<Text>()->text, "Play as Guest");
    // The argument includes inactive objects; without it the player, still hidden at this point,
    // would not be found.
    auto* video = world.FindObjectOfType<VideoPlayer>(true);
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->gameObject().activeInHierarchy());

    auto& services = world.GetService<OnlineServices>();
    ASSERT_TRUE(StepUntil([&] { return services.IsInitialized(); }, 1.0));
    Tap("AnonymousSignInButton");
    ASSERT_TRUE(StepUntil([&] { return video->IsPlaying(); }, 1.0));
    EXPECT_TRUE(services.IsSignedIn());
    auto* screen = world.FindObjectOfType<UI_ConnectSocial_Logic>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->SkipButton);
    EXPECT_FALSE(screen->SkipButton->gameObject().activeSelf()) << "a first-time player sees no skip button";

    // With no skip button the clip has to play out, so the limit follows its length: a 30-second
    // clip gets 31 seconds.
    ASSERT_TRUE(StepUntil([&] { return world.ActiveSceneName() == "MenuMain"; }, video->clip->length + 1.0));
    // The services, the cloud client and the profile stay for the rest of the run.
    EXPECT_NE(world.FindObjectOfType<UGSInitialization>(), nullptr);
    EXPECT_NE(CloudSave::Instance(), nullptr);
    EXPECT_NE(TheGameManager::Instance(), nullptr);
    EXPECT_NE(world.FindObjectOfType<DisconnectToServer>(), nullptr);
    ASSERT_NE(FunkyLoaderController::Instance(), nullptr);
    EXPECT_FALSE(FunkyLoaderController::Instance()->gameObject().activeSelf()) << "the menu shows no overlay";
    // Inactive objects are searched too, so null means the sign-in screen is gone, not merely
    // hidden.
    EXPECT_EQ(world.FindObjectOfType<UI_ConnectSocial_Logic>(true), nullptr);

    // The read is asynchronous: its result is taken only once the request completes. True means
    // the first run was recorded, which is what tells a returning player from a new one.
    auto seen = CloudSave::Instance()->GetKey<bool>(UI_ConnectSocial_Logic::sEverPlayedKey);
    ASSERT_TRUE(StepUntil([&] { return seen.IsCompleted(); }, 1.0));
    EXPECT_TRUE(seen.Result());
    EXPECT_THAT(log(), test_support::HasNoEntriesOf(LogLevel::Error));
    EXPECT_THAT(log(), test_support::HasNoEntriesOf(LogLevel::Exception));
}

// The shipped settings hold a placeholder client id: the provider would only show its error page.
TEST_F(SignInSceneTest, TheGoogleButtonSaysGoogleSignInIsNotSetUpWithTheShippedClientId) {
    std::vector<std::string> opened;
    // Replaced before the tap, so any address the button opened would land in the list instead of
    // a real browser.
    world.GetService<Browser>().SetOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    GameObject* google = world.Find("GoogleSignInButton");
    ASSERT_NE(google, nullptr);
    EXPECT_EQ(google->GetComponentInChildren<Text>()->text, "Sign in with Google");
    Tap("GoogleSignInButton");
    EXPECT_TRUE(opened.empty());
    GameObject* status = world.Find("Status");
    ASSERT_NE(status, nullptr);
    EXPECT_THAT(status->GetComponent<Text>()->text, ::testing::HasSubstr("Google sign-in is not set up"));
}

}  // namespace
