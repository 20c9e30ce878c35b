/*
 * Builds the first scene in three steps: the service objects, the sign-in screen and the
 * connect-social screen. The services come first because the sign-in buttons call two of them and
 * those two report back through a label on that screen; KeptServices carries their pointers from
 * one step to the next. The connect-social screen stands apart from both and is built with its
 * video and skip button switched off. The menu music is computed here sample by sample, so it
 * needs no sound file.
 */
#include "content/SignInScene.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/LoadingRobot.h"
#include "content/MenuWidgets.h"
#include "identity/signin/Example.h"
#include "identity/signin/UI_ConnectSocial_Logic.h"
#include "identity/store/IAPsTracker.h"
#include "match/flow/FunkyLoaderController.h"
#include "match/flow/RotateLoader.h"
#include "match/lobby/DisconnectToServer.h"
#include "match/profile/TheGameManager.h"
#include "persistence/CloudSave.h"
#include "persistence/UGSInitialization.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"
#include "platform/video/VideoPlayer.h"
#include "ui/music/UniversalAudioManagerController.h"

using namespace platform;
using namespace content::widgets;

namespace content {

namespace {

// Length of the stand-in intro clip; the front end has no video decoder yet.
constexpr double kIntroSeconds = 8.0;

// Fills the sign-in screen behind its title, buttons and status line.
const Color kBackdrop(0.08f, 0.10f, 0.14f, 1.0f);
const glm::vec2 kWideButton{360.0f, 64.0f};

// A quiet eight-second arpeggio loop: the menus' music until the game has a recorded track.
std::shared_ptr<AudioClip> MakeMenuMusic() {
    // At 22050 samples a second a half-second note takes 11025 samples, so the 16 notes make
    // 176400 samples, or 8 seconds. Adding a note lengthens the clip by itself, since its size
    // follows from the list.
    constexpr int kRate = 22050;
    constexpr double kNoteSeconds = 0.5;
    // Pitches in hertz, played in this order.
    const std::vector<double> notes = {220.00, 261.63, 329.63, 392.00, 349.23, 293.66, 261.63, 246.94,
                                       220.00, 261.63, 329.63, 440.00, 392.00, 329.63, 293.66, 246.94};
    const int noteSamples = static_cast<int>(kRate * kNoteSeconds);
    auto clip = AudioClip::Create("MenuMusic", noteSamples * static_cast<int>(notes.size()), 1, kRate);
    std::vector<float> samples(static_cast<size_t>(noteSamples) * notes.size());
    for (size_t n = 0; n < notes.size(); ++n) {
        for (int i = 0; i < noteSamples; ++i) {
            // Time counts from the start of the note, not of the clip, so the envelope and the
            // sine wave both begin afresh with each note.
            const double t = static_cast<double>(i) / kRate;
            // Volume climbs in a straight line for the first 5 ms (t * 200 reaches 1 at about
            // sample 110) while the exponential fades it; by the end of the half second about 0.22
            // is left.
            const double envelope = std::exp(-3.0 * t) * std::min(1.0, t * 200.0);
            // The factor 0.2 keeps the samples within a fifth of full scale, and the source's
            // volume of 0.6 lowers that further to about 0.12.
            samples[n * noteSamples + i] =
                static_cast<float>(0.2 * envelope * std::sin(2.0 * M_PI * notes[n] * t));
        }
    }
    clip->SetData(samples, 0);
    return clip;
}

void BuildMusic(World& world) {
    GameObject* go = world.CreateGameObject("Universal Audio Controller");
    auto* music = go->AddComponent<AudioSource>();
    music->clip = MakeMenuMusic();
    music->loop = true;
    music->playOnAwake = false;  // the controller starts it before its first frame
    music->volume = 0.6f;
    go->AddComponent<AudioListener>();
    auto* controller = go->AddComponent<UniversalAudioManagerController>();
    controller->backgroundMusic = music;
    controller->blockScenes = {"MainSceneTest"};  // the match has its own sounds
}

// The loading overlay of the whole run, shown while connecting; the lobby shows it around joins.
void BuildLoadingOverlay(World& world) {
    GameObject* overlay = MakeCanvas(world, "FunkyLoader", 50);
    GameObject* backdrop = MakeFill(*overlay, "Backdrop");
    // At 0.92 opacity the screen underneath still shows through faintly.
    backdrop->AddComponent<Image>()->color = Color(0.02f, 0.03f, 0.06f, 0.92f);
    GameObject* spinner = MakeRect(*overlay, "Spinner", {0.0f, 40.0f}, {96.0f, 96.0f});
    auto* wheel = spinner->AddComponent<Image>();
    wheel->color = kButtonColour;
    wheel->type = ImageType::Filled;
    wheel->fillMethod = FillMethod::Radial360;
    // A quarter of the wheel is left out so that its turning can be seen; a complete disc of one
    // colour would look still. The fill amount counts because the type above is Filled.
    wheel->SetFillAmount(0.75f);
    spinner->AddComponent<RotateLoader>();
    MakeLabel(*overlay, "Caption", "Loading...", {0.0f, -60.0f}, {600.0f, 60.0f}, 32.0f);

    auto* loader = overlay->AddComponent<FunkyLoaderController>();
    loader->loadingScenes = {"QuickJoin", "Connecting"};
    loader->Robot = BuildLoadingRobot(*overlay);
}

// The objects kept for the whole run.
struct KeptServices {
    // Takes the guest button's click and shares the status label.
    UGSInitialization* startUp = nullptr;
    // Takes the Google button's click. Neither pointer owns its component, which belongs to the
    // object it was added to.
    Example* signIn = nullptr;
};

// Only the two components that the sign-in screen talks to are handed back; the others merely have
// to exist in the world.
KeptServices BuildKeptServices(World& world) {
    KeptServices kept;
    kept.startUp = world.CreateGameObject("OnlineStartUp")->AddComponent<UGSInitialization>();
    world.CreateGameObject("CloudSave")->AddComponent<CloudSave>();
    world.CreateGameObject("TheGameManager")->AddComponent<TheGameManager>();
    kept.signIn = world.CreateGameObject("SignInController")->AddComponent<Example>();
    world.CreateGameObject("DisconnectToServer")->AddComponent<DisconnectToServer>();
    world.CreateGameObject("IAPsTracker")->AddComponent<IAPsTracker>();
    BuildMusic(world);
    BuildLoadingOverlay(world);
    return kept;
}

// Both pointers in `kept` must be set, as they are used without a check. The reference being const
// protects the pointers, not the components, whose label fields are filled in here.
void BuildSignInScreen(World& world, const KeptServices& kept) {
    GameObject* canvas = MakeCanvas(world, "SignInCanvas");
    GameObject* screen = MakeFill(*canvas, "SignInScreen");
    screen->AddComponent<Image>()->color = kBackdrop;

    MakeLabel(*screen, "Title", "Survival", {0.0f, 200.0f}, {900.0f, 90.0f}, 64.0f);

    Button* guest = MakeButton(*screen, "AnonymousSignInButton", "Play as Guest", {0.0f, 40.0f}, kWideButton);
    guest->onClick.AddCall(kept.startUp, "SignInAnonymously");
    Button* google = MakeButton(*screen, "GoogleSignInButton", "Sign in with Google", {0.0f, -50.0f}, kWideButton);
    google->onClick.AddCall(kept.signIn, "SignIn");

    // The Google sign-in's progress and errors, and why a guest sign-in cannot go on.
    kept.signIn->Output = MakeLabel(*screen, "Status", "", {0.0f, -150.0f}, {900.0f, 60.0f}, 22.0f);
    // Both components hold the same label, so a message from one replaces whatever the other
    // wrote.
    kept.startUp->statusText = kept.signIn->Output;
}

void BuildConnectSocialScreen(World& world) {
    GameObject* canvas = MakeCanvas(world, "ConnectSocialCanvas", 10);
    // Active from the start so sign-ins find it; nothing of it shows until the video starts.
    GameObject* root = MakeFill(*canvas, "ConnectSocial");
    auto* screen = root->AddComponent<UI_ConnectSocial_Logic>();

    GameObject* videoObject = MakeFill(*root, "IntroVideo");
    // Switched off as a whole, which hides the black fill and the "Welcome" caption along with the
    // player.
    videoObject->SetActive(false);
    videoObject->AddComponent<Image>()->color = Color(0.0f, 0.0f, 0.0f, 1.0f);
    MakeLabel(*videoObject, "Caption", "Welcome", {0.0f, 0.0f}, {900.0f, 80.0f}, 40.0f);
    auto* video = videoObject->AddComponent<VideoPlayer>();
    // The clip is made from a name and a length alone, so what the viewer sees for those 8 seconds
    // is the black fill and the caption.
    video->clip = VideoClip::Create("Intro", kIntroSeconds);

    // A child of the root and not of the video object, so it has its own active flag and does not
    // appear just because the video does.
    Button* skip = MakeButton(*root, "SkipButton", "Skip", {520.0f, -300.0f}, {180.0f, 56.0f});
    skip->gameObject().SetActive(false);
    // Ends the video the way its natural end does, so the seen flag is saved as well.
    skip->onClick.AddCall(screen, "IntroVideoEndReached");

    screen->IntroVideo = video;
    screen->SkipButton = skip;
}

void BuildSignInScene(World& world) {
    // Has to run before the sign-in screen is built, which dereferences both of the pointers
    // returned here.
    const KeptServices kept = BuildKeptServices(world);
    BuildSignInScreen(world, kept);
    BuildConnectSocialScreen(world);
}

}  // namespace

// Hands over the builder function under the scene's name; the objects are made when that function
// runs.
void RegisterSignInScene(World& world) { world.Scenes().Register(kSignInScene, BuildSignInScene); }

}  // namespace content
