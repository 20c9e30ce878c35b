/*
 * Plays sign-in from the button press to the greeting, the cloud sign-in and the intro video, with
 * a scripted identity provider and cloud backend. The fixture builds the scene, initialises the
 * online services and steps one frame, so the controller is listening before a test starts a flow.
 * A flow opens a browser page, and the test answers it with a deep link that repeats the state
 * value from that page; stepping the world then carries the result on. Further tests cover stored
 * sign-ins, account linking, the nickname field, the Play Games path and the email file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GoogleTestKit.h"
#include "identity/google/GoogleAuthUtils.h"
#include "identity/signin/Example.h"
#include "identity/signin/FindPlayerName.h"
#include "identity/signin/GPGSManager.h"
#include "identity/signin/LoadNickName.h"
#include "identity/signin/PlayGamesScript.h"
#include "identity/signin/UI_ConnectSocial_Logic.h"
#include "persistence/CloudKeys.h"
#include "persistence/CloudSave.h"
#include "platform/data/Files.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/video/VideoPlayer.h"
#include "support/LogMatchers.h"

using namespace platform;
using test_support::HasLogContaining;
using test_support::HasLogEntry;

namespace {

class SignInControllerTest : public google_test::GoogleWorld {
protected:
    SignInControllerTest() {
        cloud = world.CreateGameObject("CloudSave")->AddComponent<CloudSave>();
        GameObject* go = world.CreateGameObject("SignInController");
        output = world.CreateGameObject("Output", &go->transform())->AddComponent<Text>();
        controller = go->AddComponent<Example>();
        controller->Output = output;
        GameObject* screenObject = world.CreateGameObject("ConnectSocial");
        screen = screenObject->AddComponent<UI_ConnectSocial_Logic>();
        GameObject* videoObject = world.CreateGameObject("IntroVideo", &screenObject->transform());
        // The video starts hidden, so a later IsPlaying() shows that the sign-in path brought it
        // up and not the building of the scene.
        videoObject->SetActive(false);
        video = videoObject->AddComponent<VideoPlayer>();
        video->clip = VideoClip::Create("intro", 30.0);
        screen->IntroVideo = video;
        auto init = services().InitializeAsync();
        // Initialisation completes while the world is being stepped, so the constructor drives
        // frames itself instead of blocking on the result.
        StepUntil([&] { return init.IsCompleted(); });
        Step();  // the controller's first frame: it hears token responses from now on
    }
    OnlineServices& services() { return world.GetService<OnlineServices>(); }

    // The provider answers the browser authorization for `name`.
    void ProviderSignsIn(const std::string& name, const nlohmann::json& claims = nlohmann::json::object()) {
        // Both answers are queued before the deep link is activated, since that activation sets
        // the token exchange going. Extra claims go into the ID token, which lets a test replace
        // its audience, for example.
        google.AnswerToken(200, TokenJson(google.MakeIdToken("sub-" + name, 3600, claims)));
        google.AnswerUserInfo(200, UserJson(name));
        // Calling back() on an empty list is undefined, so a page must have been opened first. A
        // failure here leaves just this helper, and the calling test carries on.
        ASSERT_FALSE(opened.empty());
        // The state is taken from the page opened last, because the redirect has to carry the
        // value of the flow now waiting.
        const std::string state = GoogleAuthUtils::ParseQueryString(opened.back()).at("state");
        world.GetService<DeepLinks>().Activate(GoogleAuth::RedirectUri() + "?state=" + state + "&code=c0de");
    }

    CloudSave* cloud = nullptr;
    Example* controller = nullptr;
    Text* output = nullptr;
    UI_ConnectSocial_Logic* screen = nullptr;
    VideoPlayer* video = nullptr;
};

TEST_F(SignInControllerTest, GoogleSignInGreetsSignsTheCloudInWithTheIdTokenAndShowsTheIntro) {
    EXPECT_EQ(Example::idToken(), "none");
    EXPECT_TRUE(controller->CallMethod("SignIn"));
    ProviderSignsIn("Ann");
    // The intro comes at the end of the chain, after the greeting and the cloud sign-in, so
    // waiting for it lets all the checks below run without further steps.
    ASSERT_TRUE(StepUntil([&] { return video->IsPlaying(); }));
    EXPECT_EQ(output->text, "Hello, Ann!");
    EXPECT_EQ(controller->userName, "Ann");
    EXPECT_EQ(controller->info->email, "Ann@example.com");
    EXPECT_NE(Example::idToken(), "none");
    EXPECT_TRUE(services().IsSignedIn());
    // An object in this scene outlives scene loads, which keeps the signed-in user's data
    // available to later menus.
    EXPECT_EQ(controller->gameObject().SceneName(), "DontDestroyOnLoad");

    // The menu's name label shows who signed in.
    auto* label = world.CreateGameObject("Name")->AddComponent<Text>();
    world.CreateGameObject("FindName")->AddComponent<FindPlayerName>()->playerNameText = label;
    Step();
    EXPECT_EQ(label->text, "Ann");
}

TEST_F(SignInControllerTest, AFailedGoogleSignInOnlyShowsTheError) {
    controller->SignIn();
    const std::string state = GoogleAuthUtils::ParseQueryString(opened.back()).at("state");
    // No provider answers are queued, because a redirect carrying an error should end the flow
    // before any token is requested. The message is expected at once, with no frame in between.
    world.GetService<DeepLinks>().Activate(GoogleAuth::RedirectUri() + "?error=access_denied&state=" + state);
    EXPECT_EQ(output->text, "access_denied");
    EXPECT_EQ(controller->userName, "");
    EXPECT_FALSE(controller->info);
    EXPECT_EQ(Example::idToken(), "none");

    auto* label = world.CreateGameObject("Name")->AddComponent<Text>();
    // Starting from a non-empty text shows that the label is actively cleared, not merely left
    // alone.
    label->text = "stale";
    world.CreateGameObject("FindName")->AddComponent<FindPlayerName>()->playerNameText = label;
    Step();
    EXPECT_EQ(label->text, "");

    controller->SignOut();
    EXPECT_EQ(output->text, "Not signed in");
}

TEST_F(SignInControllerTest, ATokenTheCloudRefusesIsLoggedAndTheIntroStaysHidden) {
    // The provider accepts the user and just the cloud refuses. That is why the greeting still
    // appears below although the player is not signed in to the online services.
    backend->FailNext(OnlineError::InvalidCredential, "The ID token was not accepted.",
                      test_support::OnlineTestBackend::Kind::SignInWithGoogle);
    controller->SignIn();
    ProviderSignsIn("Bo");
    ASSERT_TRUE(StepUntil([&] { return log().Count(LogLevel::Exception) > 0; }));
    EXPECT_EQ(output->text, "Hello, Bo!");
    EXPECT_FALSE(services().IsSignedIn());
    EXPECT_TRUE(screen->IsDirty());
    EXPECT_FALSE(video->IsPlaying());
}

TEST_F(SignInControllerTest, AnIdTokenForAnotherClientNeverReachesTheCloud) {
    controller->SignIn();
    // The token is well formed but issued to a different client. It has to be rejected before the
    // user info is fetched, which the empty request list at the end confirms.
    ProviderSignsIn("Bo", {{"aud", "another-client"}});
    ASSERT_TRUE(StepUntil([&] { return !output->text.empty(); }));
    EXPECT_THAT(output->text, ::testing::HasSubstr("ID token was refused"));
    EXPECT_EQ(controller->userName, "");
    EXPECT_EQ(Example::idToken(), "none");
    // The error text alone does not show that the flow has stopped, so the world runs on before
    // checking that nothing followed.
    Settle();
    EXPECT_FALSE(services().IsSignedIn());
    EXPECT_TRUE(google.RequestsTo("/v1/userinfo").empty());
}

// One press runs one flow: a valid stored sign-in is reused without a refresh, an expired one is
// refreshed; either way the cloud gets a valid ID token and the intro plays once.
TEST_F(SignInControllerTest, AStoredSignInIsReusedOrRefreshedNeverBoth) {
    const struct {
        const char* label;
        int64_t expiresIn;
        size_t refreshes;
    } cases[] = {{"valid", 3600, 0}, {"expired", 5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this, the second case would begin signed in and its wait would end at the first
        // check.
        services().SignOut();
        // The recorded requests add up over both cases, so each case compares against its own
        // starting count.
        const size_t tokensBefore = google.RequestsTo("/token").size();
        const size_t usersBefore = google.RequestsTo("/v1/userinfo").size();
        int greetings = 0;
        StoreSignIn(google.clientId, google.MakeIdToken("sub-Cy", c.expiresIn));
        // A refresh answer is queued for the valid case too. A needless refresh would then
        // succeed, and the request count, 1 instead of 0, is what gives it away.
        google.AnswerToken(200, TokenJson(google.MakeIdToken("sub-Cy", 3600)));
        google.AnswerUserInfo(200, UserJson("Cy"));
        controller->SignIn();
        ASSERT_TRUE(StepUntil([&] {
            if (output->text == "Hello, Cy!") {
                ++greetings;
                // Clearing the text keeps one greeting from being counted again at every following
                // step, while a second greeting would still be noticed.
                output->text.clear();
            }
            return services().IsSignedIn();
        }));
        Settle();
        EXPECT_EQ(google.RequestsTo("/token").size() - tokensBefore, c.refreshes);
        EXPECT_EQ(google.RequestsTo("/v1/userinfo").size() - usersBefore, 1u);
        EXPECT_EQ(greetings, 1);
        EXPECT_EQ(log().Count(LogLevel::Exception), 0u) << "no cloud sign-in failed";
        EXPECT_TRUE(opened.empty());
    }
}

TEST_F(SignInControllerTest, LinkingReportsSuccessAndAnAccountThatBelongsToAnotherPlayer) {
    auto guest = services().SignInAnonymouslyAsync();
    StepUntil([&] { return guest.IsCompleted(); });
    auto link = controller->LinkWithGoogleAsync(google.MakeIdToken("sub-Di"));
    ASSERT_TRUE(StepUntil([&] { return link.IsCompleted(); }));
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Info, "Link is successful."));

    // The next guest has to be a different player from the first. Linking "sub-Di" again from the
    // same account would not produce the conflict tested here.
    services().SignOut(true);
    auto other = services().SignInAnonymouslyAsync();
    StepUntil([&] { return other.IsCompleted(); });
    auto taken = controller->LinkWithGoogleAsync(google.MakeIdToken("sub-Di"));
    ASSERT_TRUE(StepUntil([&] { return taken.IsCompleted(); }));
    EXPECT_THAT(log(), HasLogEntry(LogLevel::Error,
                                   "This user is already linked with another account. Log in instead."));
}

TEST_F(SignInControllerTest, TheNicknameFieldShowsTheStoredNicknameOrNothing) {
    auto guest = services().SignInAnonymouslyAsync();
    StepUntil([&] { return guest.IsCompleted(); });
    GameObject* menu = world.CreateGameObject("Menu");
    // The menu is inactive while it is put together, so the loader has its field before it is
    // first enabled. Activating the menu is what starts the load.
    menu->SetActive(false);
    auto* field = world.CreateGameObject("Nickname", &menu->transform())->AddComponent<InputField>();
    // The typed text makes the wait meaningful: the field becomes empty because the loader cleared
    // it.
    field->SetText("typed");
    menu->AddComponent<LoadNickName>()->nicknameText = field;
    menu->SetActive(true);
    ASSERT_TRUE(StepUntil([&] { return field->GetText().empty(); }));

    cloud->SaveEntry(CloudKeys::NickName, "Ann");
    // Switching the menu off and on triggers a new load, which now finds the saved nickname.
    menu->SetActive(false);
    menu->SetActive(true);
    ASSERT_TRUE(StepUntil([&] { return field->GetText() == "Ann"; }));
}

TEST_F(SignInControllerTest, PlayGamesLoginIsNotAvailableSoInitStopsWithALoggedError) {
    auto* manager = world.CreateGameObject("GPGS")->AddComponent<GPGSManager>();
    // A token is supplied so that the failure comes from the missing login and not from an empty
    // value.
    manager->Token = "server-code";
    // Nobody awaits the task, so its exception is expected to surface as a log entry, which is
    // what the test looks for.
    FireAndForget(manager->InitGoogle());
    Step(3);
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Exception, "no Play Games login"));
    EXPECT_TRUE(google.RequestsTo("/token").empty());
    EXPECT_FALSE(services().IsSignedIn());
}

TEST_F(SignInControllerTest, TheEmailFileIsCreatedOnceAndAppendedTo) {
    auto* script = world.CreateGameObject("Mail")->AddComponent<PlayGamesScript>();
    script->email = "first@example.com";
    script->CreateCsvFileIfNotExists(script->filePath);
    script->email = "second@example.com";
    script->CreateCsvFileIfNotExists(script->filePath);
    script->WriteDataToCsvFile(script->filePath, "x@example.com");
    EXPECT_EQ(*Files::ReadAllText(world.PersistentDataPath() / "Assets/Data/email.csv"),
              "first@example.com\nx@example.com\n");
}

}  // namespace
