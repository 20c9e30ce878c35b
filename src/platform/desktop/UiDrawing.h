#pragma once

#include <imgui.h>

#include <glm/glm.hpp>

#include "platform/render/Color.h"
#include "platform/ui/UiRect.h"

namespace platform {

class Graphic;
class Image;
class Slider;
class Text;
class Dropdown;

// Drawing the UI's pieces into an ImGui draw list. UI rectangles have their origin at the bottom left
// of a screen `height` pixels high; ImGui's is at the top left.

ImU32 ToImColor(const Color& c);
ImVec2 TopLeft(const Rect& r, int height);

// The picture to fill an image with: a texture (0 for the image's flat colour) and its size.
struct ImagePicture {
    unsigned texture = 0;
    int width = 0;
    int height = 0;
};

// An image: its picture (or flat colour) tinted by `tint`, kept to its aspect when it asks, and cut
// by its fill amount and method.
void PaintImage(ImDrawList& draw, const Image& image, const ImagePicture& picture, const Color& tint,
                const Rect& r, int height);
// A label; returns where its text ends, for the caret of a field being edited.
ImVec2 PaintText(ImDrawList& draw, const Text& text, const Color& tint, const Rect& r, int height);
// The value of a slider over its own picture: the filled part from the left and the knob at the value.
void PaintSliderValue(ImDrawList& draw, const Slider& slider, const Color& tint, const Rect& r, int height);
// The check mark of a toggle that has no mark picture of its own.
void PaintToggleMark(ImDrawList& draw, const Rect& r, int height);
// The open list of a dropdown, over everything: one row per option, the chosen one marked.
void PaintOpenList(ImDrawList& draw, const Dropdown& dropdown, int height);

// How the rotations and scales of a graphic's object and of the UI objects above it (each about its
// own pivot) move its drawing on the screen, in the screen's pixels (y up).
struct UiPlacement {
    glm::mat2 linear{1.0f};
    glm::vec2 offset{0.0f};
    bool identity = true;

    glm::vec2 Apply(glm::vec2 p) const { return linear * p + offset; }
};
UiPlacement PlacementOf(const Graphic& graphic);
// Moves the vertices a graphic added to the draw list, from index `firstVertex` on.
void ApplyPlacement(ImDrawList& draw, int firstVertex, const UiPlacement& placement, int height);

}  // namespace platform
