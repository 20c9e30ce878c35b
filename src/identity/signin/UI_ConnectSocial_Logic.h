#pragma once

#include "platform/async/Routine.h"
#include "platform/async/Task.h"
#include "platform/core/Object.h"
#include "ui/panels/UI_Base.h"

namespace platform {
class Button;
class VideoPlayer;
class World;
}  // namespace platform

// The screen every successful sign-in shows: it plays the introduction video once, offers a skip
// button to players who have seen it before, records that the video was seen and opens the main menu.
class UI_ConnectSocial_Logic : public UI_Base {
public:
    static constexpr const char* sEverPlayedKey = "EverSeenIntro";
    static constexpr const char* kNextScene = "MenuMain";

    platform::Ref<platform::VideoPlayer> IntroVideo;
    platform::Ref<platform::Button> SkipButton;
    int MinSecondsPlayingVideo = 2;  // before the skip button may appear
    bool bEndVideoReached = false;
    bool bHasEverPlayedVideo = false;

    // What every sign-in path does on success: shows the active screen of the loaded scenes, if any,
    // without waiting for it.
    static void ShowAfterSignIn(platform::World& world);

    void Awake() override;

    void ShowVideo();
    void IntroVideoEndReached(platform::VideoPlayer* source);
    platform::Routine LoadSceneAsyncAndShowVideoWhileThen();
    platform::Task<void> CheckIfVideoHasEverPlayed();
    void ChangeScenes();

protected:
    platform::Task<void> UpdateUI() override;

private:
    void SetSkipButtonVisible(bool visible);
};
