#include "platform/desktop/DesktopClient.h"

#include <SDL2/SDL.h>

#include "platform/core/World.h"
#include "platform/desktop/SceneView.h"
#include "platform/input/Input.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"

namespace platform {

DesktopClient::DesktopClient(World& world) : world_(world), window_(world.GetLog()), renderer_(world.GetLog()) {}

DesktopClient::~DesktopClient() = default;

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
    if (!audio_.Open()) world_.GetLog().Info("No audio device could be opened; the game runs silent.");
    lastCounter_ = SDL_GetPerformanceCounter();
    ApplyDisplaySettings();
    return true;
}

void DesktopClient::ApplyDisplaySettings() {
    const int interval = world_.GetService<QualitySettings>().VSyncCount() > 0 ? 1 : 0;
    if (interval != swapInterval_) {
        window_.SetSwapInterval(interval);
        swapInterval_ = interval;
    }
}

void DesktopClient::PaceFrame() {
    // Without vertical sync, the target frame rate caps how often frames are drawn.
    const int target = world_.GetService<QualitySettings>().TargetFrameRate();
    if (swapInterval_ > 0 || target <= 0) return;
    const double frameSeconds = 1.0 / target;
    const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - lastCounter_) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
    if (elapsed < frameSeconds) SDL_Delay(static_cast<Uint32>((frameSeconds - elapsed) * 1000.0));
}

bool DesktopClient::RunFrame(float dt) {
    if (!window_.IsOpen()) return false;
    const bool keepOpen = window_.PollEvents([this](const SDL_Event& event) { bridge_->Handle(event); });
    bridge_->EndOfEvents();
    if (!keepOpen) return false;

    Screen& screen = world_.GetService<Screen>();
    if (screen.Width() != window_.Width() || screen.Height() != window_.Height()) {
        screen.SetResolution(window_.Width(), window_.Height());
        bridge_->SetScreenHeight(window_.Height());
    }
    const uint64_t now = SDL_GetPerformanceCounter();
    if (dt < 0.0f) dt = static_cast<float>(static_cast<double>(now - lastCounter_) / SDL_GetPerformanceFrequency());
    lastCounter_ = now;

    world_.Step(dt);
    ApplyDisplaySettings();
    audio_.Mix(world_, dt);

    CameraView camera;
    CollectScene(world_, window_.Height(), camera, items_);
    renderer_.Render(camera, Lighting{}, items_, window_.Width(), window_.Height(),
                     world_.GetService<RenderPipeline>().RenderScale());
    painter_.Paint(world_, window_.Width(), window_.Height(), dt);
    screen.SetFrameBuffer(renderer_.ReadFrame(window_.Width(), window_.Height()));
    window_.SwapBuffers();
    PaceFrame();
    return true;
}

}  // namespace platform
