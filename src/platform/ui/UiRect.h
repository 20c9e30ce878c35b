#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace platform {

// An axis-aligned rectangle in screen pixels (origin bottom left, y up).
struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
};

enum class RectEdge { Left, Right, Top, Bottom };

// The layout rectangle of a UI object, placed inside its parent's rectangle: the anchors are
// fractions of the parent's rectangle, the anchored position is the pivot's offset from the anchor
// point, and the size is what the rectangle adds to the anchors' span (with both anchors at one
// point, its size on the screen). The rectangle of a root canvas is the whole screen.
class UiRect : public Component {
public:
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 size{100.0f, 100.0f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};

    // The rectangle on the screen.
    Rect ScreenRect() const;
    glm::vec2 ScreenSize() const { return ScreenRect().Size(); }
    // The pivot's screen position; setting it moves the anchored position.
    glm::vec2 ScreenPosition() const;
    void SetScreenPosition(glm::vec2 screenPosition);
    // The size along one axis (0 = width, 1 = height), keeping the anchors.
    void SetScreenSize(int axis, float screenSize);
    // Pins the rectangle to one edge of its parent at `inset` from it, with a fixed size.
    void PinToParentEdge(RectEdge edge, float inset, float length);
    // Reparents; with worldPositionStays the rectangle keeps its place on the screen.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    // The parent's rectangle (the screen for a canvas or an object without a UI parent).
    Rect ParentRect() const;
    UiRect* ParentUiRect() const;
};

// The object's rectangle, added when it has none yet.
UiRect& RectOf(GameObject& object);

}  // namespace platform
