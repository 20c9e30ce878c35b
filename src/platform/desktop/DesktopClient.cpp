#include "platform/desktop/DesktopClient.h"

#include <SDL2/SDL.h>

#include "platform/core/World.h"
#include "platform/desktop/SceneView.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"

namespace platform {

DesktopClient::DesktopClient(World& world) : world_(world), window_(world.GetLog()), renderer_(world.GetLog()), painter_(world.GetLog()) {}

DesktopClient::~DesktopClient() {
    // The kept frame goes with the renderer: read it now, so the screen still shows the last frame.
    Screen& screen = world_.GetService<Screen>();
    // The reader set by RunFrame captures this client, so it must not stay pending after the
    // client is gone.
    if (screen.HasPendingFrame()) screen.FrameBuffer();
}

bool DesktopClient::Open(const DesktopOptions& options) {
    if (!window_.Open(options.title, options.width, options.height, options.visible)) return false;
    if (!renderer_.Initialize() || !painter_.Initialize()) {
        world_.GetLog().Error("The renderer could not start on this display.");
        window_.Close();
        return false;
    }
    world_.GetService<Screen>().SetResolution(window_.Width(), window_.Height());
    bridge_ = std::make_unique<InputBridge>(world_.GetService<Input>());
    bridge_->SetScreenHeight(window_.Height());
    bridge_->SetTypingTest([this] {
        const GameObject* selected = world_.GetService<EventSystem>().CurrentSelectedGameObject();
        const auto* field = selected ? selected->GetComponent<InputField>() : nullptr;
        return field && field->IsFocused();
    });
    if (!audio_.Open()) world_.GetLog().Info("No audio device could be opened; the game runs silent.");
    if (!microphones_) microphones_ = MicrophoneCapture::FromSystem(world_);
    lastCounter_ = SDL_GetPerformanceCounter();
    ApplyDisplaySettings();
    return true;
}

void DesktopClient::ApplyDisplaySettings() {
    const int count = world_.GetService<QualitySettings>().VSyncCount();
    if (count == vSyncCount_) return;
    vSyncCount_ = count;
    // A refused count above one is tried again as one. Either success makes PaceFrame leave the
    // waiting to the display.
    vSyncHonoured_ = window_.SetSwapInterval(count) || (count > 1 && window_.SetSwapInterval(1));
    if (count > 0 && !vSyncHonoured_) {
        world_.GetLog().Info("The display does not wait for its refresh; frames are paced by the clock instead.");
    }
}

// The game's screens are made for touch and, on a desk, the mouse is the finger that taps them: the
// cursor stays shown and free in the window whatever the game asks of a phone's cursor (closing a
// menu hides it, leaving a conversation locks it), or no button could be found or pressed again.
void DesktopClient::ApplyCursor() {
    const int state = 4;  // shown, neither locked nor confined
    if (state == cursorState_) return;
    cursorState_ = state;
    window_.SetCursor(false, false, true);
}

float FarDetailPixels(World& world) {
    // The lowest quality level draws shapes coarse up to a third of a 720-line screen, the top one only
    // below 80 pixels; the levels between in the middle.
    const QualitySettings& quality = world.GetService<QualitySettings>();
    const int level = quality.GetQualityLevel();
    const int top = quality.Count() - 1;
    // Tested before the lowest level, so a single level counts as the top. With six levels, 0
    // gives 240, 1 to 4 give 160 and 5 gives 80.
    if (top <= 0 || level >= top) return 80.0f;
    return level <= 0 ? 240.0f : 160.0f;
}

namespace {
double MillisecondsBetween(uint64_t from, uint64_t to) {
    // Subtracted as integers to keep precision; `from` must not be the later one, or the unsigned
    // result wraps.
    return static_cast<double>(to - from) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
}
}  // namespace

void DesktopClient::PaceFrame(uint64_t frameStart) {
    // A display that waits for its refresh paces the frames itself; otherwise the target frame rate
    // does, or the refresh rate the sync asked for when the display ignored it.
    const QualitySettings& quality = world_.GetService<QualitySettings>();
    const int count = quality.VSyncCount();
    if (count > 0 && vSyncHonoured_) return;
    // At 60 Hz with a count of 2 the target is 30, a budget of 33.3 ms. An unknown refresh rate of
    // 0 gives no target and no wait.
    const int target = count > 0 ? window_.RefreshRate() / count : quality.TargetFrameRate();
    if (target <= 0) return;
    const double budget = 1000.0 / target;
    const double elapsed = MillisecondsBetween(frameStart, SDL_GetPerformanceCounter());
    // The cast drops the fraction: 6.47 ms left waits 6.
    if (elapsed < budget) SDL_Delay(static_cast<Uint32>(budget - elapsed));
}

bool DesktopClient::RunFrame(float dt) {
    if (!window_.IsOpen()) return false;
    const uint64_t start = SDL_GetPerformanceCounter();
    const bool keepOpen = window_.PollEvents([this](const SDL_Event& event) { bridge_->Handle(event); });
    bridge_->EndOfEvents();
    if (!keepOpen) return false;

    Screen& screen = world_.GetService<Screen>();
    if (screen.Width() != window_.Width() || screen.Height() != window_.Height()) {
        screen.SetResolution(window_.Width(), window_.Height());
        bridge_->SetScreenHeight(window_.Height());
    }
    if (dt < 0.0f) dt = static_cast<float>(MillisecondsBetween(lastCounter_, start) / 1000.0);
    lastCounter_ = start;

    world_.Step(dt);
    if (microphones_) microphones_->Update();
    ApplyDisplaySettings();
    ApplyCursor();
    audio_.Mix(world_, dt);
    const uint64_t stepped = SDL_GetPerformanceCounter();

    CameraView camera;
    CollectScene(world_, window_.Height(), camera, items_, particles_);
    Lighting light = lighting_;
    SceneSunDirection(world_, light.direction);
    const uint64_t collected = SDL_GetPerformanceCounter();
    renderer_.SetFarDetailPixels(FarDetailPixels(world_));
    const bool kept = renderer_.BeginFrame(window_.Width(), window_.Height());
    renderer_.Render(camera, light, items_, particles_, window_.Width(), window_.Height(),
                     world_.GetService<RenderPipeline>().RenderScale());
    const uint64_t drawn = SDL_GetPerformanceCounter();
    painter_.Paint(world_, window_.Width(), window_.Height(), dt, [this, &light](const Canvas& canvas) {
        const Camera* own = canvas.worldCamera.Get();
        if (!own || !own->isActiveAndEnabled()) return;
        const CameraView view = ViewOf(*own);
        CollectCanvasModels(canvas, window_.Height(), view, canvasItems_);
        renderer_.RenderModels(view, light, canvasItems_, window_.Width(), window_.Height());
    });
    const uint64_t painted = SDL_GetPerformanceCounter();
    // Only tests and screenshots read the screen, so a kept frame is read back when they ask; a frame
    // drawn straight into the window is gone after the swap and must be read now.
    const int width = window_.Width();
    const int height = window_.Height();
    if (kept) {
        renderer_.Present();
        screen.SetFrameReader([this, width, height] { return renderer_.ReadFrame(width, height); });
    } else {
        screen.SetFrameBuffer(renderer_.ReadFrame(width, height));
    }
    window_.SwapBuffers();
    const uint64_t done = SDL_GetPerformanceCounter();

    times_.step = MillisecondsBetween(start, stepped);
    times_.collect = MillisecondsBetween(stepped, collected);
    times_.scene = MillisecondsBetween(collected, drawn);
    times_.ui = MillisecondsBetween(drawn, painted);
    times_.readBack = MillisecondsBetween(painted, done);
    times_.total = MillisecondsBetween(start, done);
    PaceFrame(start);
    return true;
}

}  // namespace platform
