#pragma once

#include <functional>
#include <vector>

#include "platform/desktop/UiTextures.h"

struct ImDrawList;
struct ImDrawCmd;

namespace platform {

class Canvas;
class Graphic;
class World;

// Draws a World's UI widgets over the 3D frame, canvas by canvas, then the screen overlay's pictures
// over the widgets, with Dear ImGui's OpenGL renderer. Pictures come from their PNG files; widgets
// turn and scale with their objects. Input does not go through ImGui: the platform's own event system
// handles it.
class UiPainter {
public:
    explicit UiPainter(Log& log);
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Draws the 3D shapes of a canvas with a camera of its own, over the pictures drawn so far.
    using ModelPainter = std::function<void(const Canvas&)>;

    // Needs the window's OpenGL context to be current.
    bool Initialize();
    void Paint(World& world, int width, int height, float deltaTime, const ModelPainter& paintModels = {});

private:
    void PaintCanvas(World& world, Canvas& canvas, int height);
    void PaintOverlay(World& world);

    struct ModelCall {
        const ModelPainter* painter;
        const Canvas* canvas;
    };
    static void RunModelCall(const ImDrawList* list, const ImDrawCmd* command);
    UiTextures textures_;
    std::vector<ModelCall> modelCalls_;  // this frame's, run while ImGui renders
    std::vector<Graphic*> graphics_;
    bool ready_ = false;
};

}  // namespace platform
