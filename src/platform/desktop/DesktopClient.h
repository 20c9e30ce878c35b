#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/AudioOutput.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/desktop/InputBridge.h"
#include "platform/desktop/MicrophoneCapture.h"
#include "platform/desktop/UiPainter.h"
#include "platform/desktop/Window.h"

namespace platform {

class World;

// Where the last frame's time went, in milliseconds.
struct FrameTimes {
    double step = 0.0;      // the World's step and the audio mix
    double collect = 0.0;   // gathering the camera and the renderers
    double scene = 0.0;     // drawing the 3D view
    double ui = 0.0;        // drawing the UI
    double readBack = 0.0;  // showing the frame: its copy to the window and the swap
    double total = 0.0;     // the whole frame, without the pacing wait
};

struct DesktopOptions {
    std::string title = "Survival";
    int width = 1280;
    int height = 720;
    bool visible = true;
};

// How far detail reaches at the World's quality level: shapes spanning fewer pixels are drawn coarse.
float FarDetailPixels(World& world);

// Plays one World in a desktop window: the window's input goes to the World's input, the World is
// stepped once per displayed frame, its renderers and UI are drawn, and the drawn frame becomes the
// screen's read-back. The computer's microphones record for the World's microphone.
class DesktopClient {
public:
    explicit DesktopClient(World& world);
    ~DesktopClient();
    DesktopClient(const DesktopClient&) = delete;
    DesktopClient& operator=(const DesktopClient&) = delete;

    // False (logged) when there is no display or no OpenGL 3.3.
    bool Open(const DesktopOptions& options);
    // One displayed frame of `dt` seconds (measured when dt < 0). False once the window was closed.
    bool RunFrame(float dt = -1.0f);

    const FrameTimes& LastFrameTimes() const { return times_; }
    // The sun and the sky light the 3D view is drawn with; a scene's "Directional Light" turns the sun.
    Lighting& SceneLighting() { return lighting_; }

private:
    void ApplyDisplaySettings();
    void ApplyCursor();
    void PaceFrame(uint64_t frameStart);

    World& world_;
    Window window_;
    GlRenderer renderer_;
    UiPainter painter_;
    AudioOutput audio_;
    std::unique_ptr<MicrophoneCapture> microphones_;
    std::unique_ptr<InputBridge> bridge_;
    std::vector<DrawItem> items_;
    std::vector<DrawItem> canvasItems_;
    ParticleQuads particles_;
    Lighting lighting_;
    FrameTimes times_;
    uint64_t lastCounter_ = 0;
    int vSyncCount_ = -1;     // as last applied
    bool vSyncHonoured_ = false;
    int cursorState_ = -1;    // lock, confinement and visibility as last applied
};

}  // namespace platform
