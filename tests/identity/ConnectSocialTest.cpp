/*
 * Tests the intro screen on its own, with a stub menu scene and a backend whose answers can be
 * delayed or made to fail. MakeScreen builds the screen with its video and skip button,
 * UpdateAndShowUI starts it, and stepped frames then move both the video and the cloud's answers
 * forward. The timings rest on 64 frames to the second. Reaching MenuMain is the sign that the
 * screen has finished, whether by the video's end or by a skip.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "identity/signin/UI_ConnectSocial_Logic.h"
#include "persistence/CloudSave.h"
#include "persistence/PersistenceTestUtil.h"
#include "persistence/UGSInitialization.h"
#include "platform/ui/Selectable.h"
#include "platform/video/VideoPlayer.h"
#include "support/LogMatchers.h"

using namespace platform;
using persistence_test::StepUntilDone;
using test_support::HasLogContaining;

namespace {

class ConnectSocialTest : public persistence_test::OnlineWorld {
protected:
    ConnectSocialTest() {
        // The stub gives the screen a scene of the expected name to load, without the real menu's
        // content.
        world.Scenes().Register("MenuMain", [](World& w) { w.CreateGameObject("Menu"); });
        cloud = world.CreateGameObject("CloudSave")->AddComponent<CloudSave>();
    }

    // The screen as the sign-in scene holds it: active, with its video and skip button hidden.
    UI_ConnectSocial_Logic* MakeScreen(double videoSeconds, bool looping = false) {
        // No frame runs inside this method, so the screen has its video and button references
        // before its first step.
        GameObject* root = world.CreateGameObject("ConnectSocial");
        auto* screen = root->AddComponent<UI_ConnectSocial_Logic>();
        GameObject* videoObject = world.CreateGameObject("IntroVideo", &root->transform());
        videoObject->SetActive(false);
        video = videoObject->AddComponent<VideoPlayer>();
        video->clip = VideoClip::Create("intro", videoSeconds);
        video->isLooping = looping;
        GameObject* skipObject = world.CreateGameObject("Skip", &root->transform());
        skipObject->SetActive(false);
        skip = skipObject->AddComponent<Button>();
        // The button is bound by method name, so a press in a test runs IntroVideoEndReached on
        // this screen.
        skip->onClick.AddCall(screen, "IntroVideoEndReached");
        screen->IntroVideo = video;
        screen->SkipButton = skip;
        return screen;
    }

    bool SkipShown() const { return skip->gameObject().activeSelf(); }
    // Asks the cloud and steps the world until it answers, so calling this also moves time
    // forward.
    bool IntroSeen() {
        auto flag = cloud->GetKey<bool>(UI_ConnectSocial_Logic::sEverPlayedKey);
        StepUntilDone(world, flag);
        return flag.Result();
    }

    // The cloud client exists from the constructor on; video and skip stay null until MakeScreen
    // has run, and SkipShown must not be called before that.
    CloudSave* cloud = nullptr;
    VideoPlayer* video = nullptr;
    Button* skip = nullptr;
};

TEST_F(ConnectSocialTest, AFirstTimePlayerWatchesTheWholeVideoWithoutSkipThenTheMenuOpens) {
    SignIn();
    UI_ConnectSocial_Logic* screen = MakeScreen(5.0, /*looping=*/true);
    screen->UpdateAndShowUI();
    Step();
    EXPECT_TRUE(video->gameObject().activeSelf());
    EXPECT_TRUE(video->IsPlaying());
    EXPECT_FALSE(screen->IsDirty());

    bool skipEverShown = false;
    // Four seconds, looked at frame by frame: a button that appeared and vanished again would
    // escape a single check at the end.
    for (int frame = 0; frame < 4 * 64; ++frame) {
        Step();
        skipEverShown = skipEverShown || SkipShown();
    }
    EXPECT_FALSE(skipEverShown);
    EXPECT_EQ(world.ActiveSceneName(), "") << "still on the sign-in scene";

    // A looping video ends the screen at its first end.
    StepSeconds(1.1);
    EXPECT_EQ(world.ActiveSceneName(), "MenuMain");
    EXPECT_TRUE(IntroSeen());
    // A new player has no stored flag, which is worth a warning but must not count as an error or
    // exception.
    EXPECT_THAT(log(), test_support::HasLogEntry(LogLevel::Warning,
                                                 "CLOUDSAVE GETKEY VALUE EverSeenIntro NOT FOUND"));
    EXPECT_THAT(log(), test_support::HasNoEntriesOf(LogLevel::Exception));
    EXPECT_THAT(log(), test_support::HasNoEntriesOf(LogLevel::Error));
}

TEST_F(ConnectSocialTest, AReturningPlayerMaySkipTwoSecondsAfterTheCloudAnswers) {
    SignIn();
    Store({{UI_ConnectSocial_Logic::sEverPlayedKey, true}});
    backend->SetDelayFrames(32);  // the cloud answers after half a second
    UI_ConnectSocial_Logic* screen = MakeScreen(30.0);
    screen->UpdateAndShowUI();
    // The answer comes at 0.5 s, so skipping is due at 2.5 s. At 2.25 s a wait counted from the
    // start would already be over; at 2.75 s the right one is.
    StepSeconds(2.25);
    EXPECT_FALSE(SkipShown()) << "two seconds from the answer, not from the start";
    StepSeconds(0.5);
    EXPECT_TRUE(SkipShown());
    EXPECT_TRUE(screen->bHasEverPlayedVideo);

    // With the delay gone, cloud requests made from here on don't hold up the two frames allowed
    // below.
    backend->SetDelayFrames(0);
    skip->Press();
    Step(2);
    EXPECT_EQ(world.ActiveSceneName(), "MenuMain");
    EXPECT_TRUE(IntroSeen());
}

TEST_F(ConnectSocialTest, AFailedFlagLoadKeepsTheSkipHiddenAndTheVideoStillLeadsToTheMenu) {
    SignIn();
    Store({{UI_ConnectSocial_Logic::sEverPlayedKey, true}});
    // Set after SignIn and Store, and limited to loads, so that the screen's own flag request is
    // the one that fails.
    backend->FailNext(OnlineError::Unavailable, "flag unreachable", BackendRequest::Kind::Load);
    MakeScreen(3.0)->UpdateAndShowUI();
    // The stored flag is true and more than two seconds have passed, so the failed load is what
    // keeps the button hidden. The checks at 2.9 s and 3.1 s enclose the end of the 3 s clip.
    StepSeconds(2.9);
    EXPECT_FALSE(SkipShown());
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Exception, "flag unreachable"));
    StepSeconds(0.2);
    EXPECT_EQ(world.ActiveSceneName(), "MenuMain");
}

TEST_F(ConnectSocialTest, AnonymousSignInShowsTheScreenOnlyWhenItSucceeds) {
    auto* startUp = world.CreateGameObject("Services")->AddComponent<UGSInitialization>();
    for (int i = 0; i < 10 && !services().IsInitialized(); ++i) Step();
    UI_ConnectSocial_Logic* screen = MakeScreen(10.0);

    // The refusal is used up by the first attempt, so the same call succeeds the second time.
    backend->FailNext(OnlineError::InvalidCredential, "refused", BackendRequest::Kind::SignInAnonymously);
    startUp->SignInAnonymously();
    Step(3);
    // Three frames have passed and the screen is still dirty: the refused sign-in has not
    // refreshed it. The test never gives startUp a reference to the screen.
    EXPECT_TRUE(screen->IsDirty());
    EXPECT_FALSE(video->IsPlaying());

    startUp->SignInAnonymously();
    Step(3);
    EXPECT_TRUE(services().IsSignedIn());
    EXPECT_FALSE(screen->IsDirty()) << "refreshed before it was shown";
    EXPECT_TRUE(video->IsPlaying());
}

}  // namespace
