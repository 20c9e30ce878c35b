#pragma once

#include "platform/desktop/OverlayTextures.h"

namespace platform {

class World;

// Draws a World's UI widgets (the event system's draw list) over the 3D frame, then the screen
// overlay's pictures over the widgets, with Dear ImGui's OpenGL renderer. Input does not go through
// ImGui: the platform's own event system handles it.
class UiPainter {
public:
    explicit UiPainter(Log& log);
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Needs the window's OpenGL context to be current.
    bool Initialize();
    void Paint(World& world, int width, int height, float deltaTime);

private:
    void PaintOverlay(World& world);

    OverlayTextures textures_;
    bool ready_ = false;
};

}  // namespace platform
