#include "content/SignInScene.h"

#include <cmath>
#include <string>
#include <vector>

#include "identity/signin/Example.h"
#include "identity/signin/UI_ConnectSocial_Logic.h"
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
#include "platform/render/Material.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"
#include "platform/video/VideoPlayer.h"
#include "ui/music/UniversalAudioManagerController.h"

using namespace platform;

namespace content {

namespace {

// Length of the stand-in intro clip; the front end has no video decoder yet.
constexpr double kIntroSeconds = 8.0;

const Color kBackdrop(0.08f, 0.10f, 0.14f, 1.0f);
const Color kButtonColor(0.20f, 0.45f, 0.80f, 1.0f);
const Color kTextColor(1.0f, 1.0f, 1.0f, 1.0f);

GameObject* MakeCanvas(World& world, const std::string& name, int sortingOrder) {
    GameObject* go = world.CreateGameObject(name);
    go->AddComponent<UiRect>();
    go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return go;
}

// A rectangle centred on its parent's centre plus `offset`.
GameObject* MakeRect(World& world, const std::string& name, GameObject* parent, glm::vec2 offset,
                     glm::vec2 size) {
    GameObject* go = world.CreateGameObject(name, &parent->transform());
    auto* rect = go->AddComponent<UiRect>();
    rect->anchoredPosition = offset;
    rect->size = size;
    return go;
}

// A rectangle covering its whole parent.
GameObject* MakeFill(World& world, const std::string& name, GameObject* parent) {
    GameObject* go = world.CreateGameObject(name, &parent->transform());
    auto* rect = go->AddComponent<UiRect>();
    rect->anchorMin = glm::vec2(0.0f);
    rect->anchorMax = glm::vec2(1.0f);
    rect->size = glm::vec2(0.0f);
    return go;
}

Text* AddLabel(World& world, GameObject* parent, const std::string& text, float fontSize) {
    GameObject* go = MakeFill(world, "Text", parent);
    auto* label = go->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = TextAnchor::MiddleCenter;
    label->color = kTextColor;
    label->raycastTarget = false;
    return label;
}

Button* MakeButton(World& world, const std::string& name, GameObject* parent, const std::string& caption,
                   glm::vec2 offset, glm::vec2 size = {360.0f, 64.0f}) {
    GameObject* go = MakeRect(world, name, parent, offset, size);
    go->AddComponent<Image>()->color = kButtonColor;
    auto* button = go->AddComponent<Button>();
    AddLabel(world, go, caption, 26.0f);
    return button;
}

// A quiet eight-second arpeggio loop: the menus' music until the game has a recorded track.
std::shared_ptr<AudioClip> MakeMenuMusic() {
    constexpr int kRate = 22050;
    constexpr double kNoteSeconds = 0.5;
    const std::vector<double> notes = {220.00, 261.63, 329.63, 392.00, 349.23, 293.66, 261.63, 246.94,
                                       220.00, 261.63, 329.63, 440.00, 392.00, 329.63, 293.66, 246.94};
    const int noteSamples = static_cast<int>(kRate * kNoteSeconds);
    auto clip = AudioClip::Create("MenuMusic", noteSamples * static_cast<int>(notes.size()), 1, kRate);
    std::vector<float> samples(static_cast<size_t>(noteSamples) * notes.size());
    for (size_t n = 0; n < notes.size(); ++n) {
        for (int i = 0; i < noteSamples; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double envelope = std::exp(-3.0 * t) * std::min(1.0, t * 200.0);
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
    GameObject* backdrop = MakeFill(world, "Backdrop", overlay);
    backdrop->AddComponent<Image>()->color = Color(0.02f, 0.03f, 0.06f, 0.92f);
    GameObject* spinner = MakeRect(world, "Spinner", overlay, {0.0f, 40.0f}, {96.0f, 96.0f});
    auto* wheel = spinner->AddComponent<Image>();
    wheel->color = kButtonColor;
    wheel->type = ImageType::Filled;
    wheel->fillMethod = FillMethod::Radial360;
    wheel->SetFillAmount(0.75f);
    spinner->AddComponent<RotateLoader>();
    GameObject* caption = MakeRect(world, "Caption", overlay, {0.0f, -60.0f}, {600.0f, 60.0f});
    AddLabel(world, caption, "Loading...", 32.0f);

    GameObject* robot = world.CreateGameObject("Robot", &overlay->transform());
    robot->AddComponent<MeshFilter>()->mesh = PrimitiveMesh(PrimitiveType::Capsule);
    robot->AddComponent<MeshRenderer>()->SetMaterial(
        Material::Create("Robot", Color(0.75f, 0.78f, 0.85f, 1.0f)));

    auto* loader = overlay->AddComponent<FunkyLoaderController>();
    loader->loadingScenes = {"QuickJoin", "Connecting"};
    loader->Robot = robot;
}

// The objects kept for the whole run.
struct KeptServices {
    UGSInitialization* startUp = nullptr;
    Example* signIn = nullptr;
};

KeptServices BuildKeptServices(World& world) {
    KeptServices kept;
    kept.startUp = world.CreateGameObject("UGS Initialization")->AddComponent<UGSInitialization>();
    world.CreateGameObject("CloudSave")->AddComponent<CloudSave>();
    world.CreateGameObject("TheGameManager")->AddComponent<TheGameManager>();
    kept.signIn = world.CreateGameObject("SignInController")->AddComponent<Example>();
    world.CreateGameObject("DisconnectToServer")->AddComponent<DisconnectToServer>();
    BuildMusic(world);
    BuildLoadingOverlay(world);
    return kept;
}

void BuildSignInScreen(World& world, const KeptServices& kept) {
    GameObject* canvas = MakeCanvas(world, "SignInCanvas", 0);
    GameObject* screen = MakeFill(world, "SignInScreen", canvas);
    screen->AddComponent<Image>()->color = kBackdrop;

    GameObject* title = MakeRect(world, "Title", screen, {0.0f, 200.0f}, {900.0f, 90.0f});
    AddLabel(world, title, "Pellindor", 64.0f);

    Button* guest = MakeButton(world, "AnonymousSignInButton", screen, "Play as Guest", {0.0f, 40.0f});
    guest->onClick.AddCall(kept.startUp, "SignInAnonymously");
    Button* google = MakeButton(world, "GoogleSignInButton", screen, "Sign in with Google", {0.0f, -50.0f});
    google->onClick.AddCall(kept.signIn, "SignIn");

    // The Google sign-in's progress and errors.
    GameObject* status = MakeRect(world, "Status", screen, {0.0f, -150.0f}, {900.0f, 60.0f});
    kept.signIn->Output = AddLabel(world, status, "", 22.0f);
}

void BuildConnectSocialScreen(World& world) {
    GameObject* canvas = MakeCanvas(world, "ConnectSocialCanvas", 10);
    // Active from the start so sign-ins find it; nothing of it shows until the video starts.
    GameObject* root = MakeFill(world, "ConnectSocial", canvas);
    auto* screen = root->AddComponent<UI_ConnectSocial_Logic>();

    GameObject* videoObject = MakeFill(world, "IntroVideo", root);
    videoObject->SetActive(false);
    videoObject->AddComponent<Image>()->color = Color(0.0f, 0.0f, 0.0f, 1.0f);
    GameObject* caption = MakeRect(world, "Caption", videoObject, {0.0f, 0.0f}, {900.0f, 80.0f});
    AddLabel(world, caption, "Welcome to Pellindor", 40.0f);
    auto* video = videoObject->AddComponent<VideoPlayer>();
    video->clip = VideoClip::Create("Intro", kIntroSeconds);

    Button* skip = MakeButton(world, "SkipButton", root, "Skip", {520.0f, -300.0f}, {180.0f, 56.0f});
    skip->gameObject().SetActive(false);
    // Ends the video the way its natural end does, so the seen flag is saved as well.
    skip->onClick.AddCall(screen, "IntroVideoEndReached");

    screen->IntroVideo = video;
    screen->SkipButton = skip;
}

void BuildSignInScene(World& world) {
    const KeptServices kept = BuildKeptServices(world);
    BuildSignInScreen(world, kept);
    BuildConnectSocialScreen(world);
}

}  // namespace

void RegisterSignInScene(World& world) { world.Scenes().Register(kSignInScene, BuildSignInScene); }

}  // namespace content
