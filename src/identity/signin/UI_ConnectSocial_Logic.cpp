#include "identity/signin/UI_ConnectSocial_Logic.h"

#include <stdexcept>

#include "persistence/CloudSave.h"
#include "platform/async/Owned.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Selectable.h"
#include "platform/video/VideoPlayer.h"
#include "ui/music/UniversalAudioManagerController.h"

using namespace platform;

void UI_ConnectSocial_Logic::ShowAfterSignIn(World& world) {
    if (auto* screen = world.FindObjectOfType<UI_ConnectSocial_Logic>()) screen->UpdateAndShowUI();
}

void UI_ConnectSocial_Logic::Awake() {
    // For the skip button: ending the video the way its natural end does also records the flag.
    RegisterMethod("IntroVideoEndReached",
                   std::function<void()>([this] { IntroVideoEndReached(IntroVideo.Get()); }));
    RegisterMethod("ChangeScenes", &UI_ConnectSocial_Logic::ChangeScenes);
}

Task<void> UI_ConnectSocial_Logic::UpdateUI() {
    SetSkipButtonVisible(false);
    if (VideoPlayer* video = IntroVideo.Get()) video->gameObject().SetActive(true);
    // Completes at once: the panel is shown while the video starts.
    StartCoroutine(LoadSceneAsyncAndShowVideoWhileThen());
    co_return;
}

void UI_ConnectSocial_Logic::ShowVideo() {
    VideoPlayer* video = IntroVideo.Get();
    bEndVideoReached = false;
    if (!video) {
        world().GetLog().Error("The connect-social screen has no intro video; going on to the menu.");
        bEndVideoReached = true;
        return;
    }
    if (auto* music = UniversalAudioManagerController::Instance()) music->StopMusicUntilNextScene();
    video->gameObject().SetActive(true);
    video->SetTime(0.0);
    video->Play();
    // Once per showing, however often the screen is shown.
    video->EndReached().RemoveOwner(this);
    video->EndReached().Add([this](VideoPlayer* source) { IntroVideoEndReached(source); }, this);
    if (!video->IsPlaying()) {
        // A clip that cannot play (logged by the player) would hold the player here forever.
        bEndVideoReached = true;
    }
}

void UI_ConnectSocial_Logic::IntroVideoEndReached(VideoPlayer* source) {
    bEndVideoReached = true;
    // A looping video ends the screen at its first end.
    if (source) source->EndReached().RemoveOwner(this);
}

Routine UI_ConnectSocial_Logic::LoadSceneAsyncAndShowVideoWhileThen() {
    ShowVideo();
    FireAndForget(StartAsOwner(*this, [this] { return CheckIfVideoHasEverPlayed(); }));
    // Kept out of the await expression: GCC 12 mishandles a braced temporary there.
    WaitUntil videoEnded{[this] { return bEndVideoReached; }};
    co_await videoEnded;
    if (CloudSave* cloud = CloudSave::Instance()) {
        cloud->SaveKey(sEverPlayedKey, true);
    } else {
        world().GetLog().Error("No cloud store client: the intro flag is not saved.");
    }
    ChangeScenes();
}

Task<void> UI_ConnectSocial_Logic::CheckIfVideoHasEverPlayed() {
    CloudSave* cloud = CloudSave::Instance();
    if (!cloud) throw std::runtime_error("No cloud store client: the intro flag cannot be read.");
    bHasEverPlayedVideo = co_await cloud->GetKey<bool>(sEverPlayedKey);
    co_await Delay(MinSecondsPlayingVideo * 1000);
    if (bHasEverPlayedVideo) SetSkipButtonVisible(true);
}

void UI_ConnectSocial_Logic::ChangeScenes() { world().LoadScene(kNextScene); }

void UI_ConnectSocial_Logic::SetSkipButtonVisible(bool visible) {
    if (Button* skip = SkipButton.Get()) skip->gameObject().SetActive(visible);
}
