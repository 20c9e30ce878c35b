/*
 * Resolves a UI rectangle to screen pixels from its anchors, pivot, anchoredPosition and size,
 * where size is the amount added to the span between the anchors. ScreenRect climbs from parent to
 * parent until it meets a root canvas or an object whose parent has no UiRect, and keeps no cached
 * result. Layout, scroll views and sliders build on these values, with y growing upward.
 */
#include "platform/ui/UiRect.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"

namespace platform {

// Adds a UiRect when the object has none, so callers get a usable rectangle either way.
UiRect& RectOf(GameObject& object) {
    if (auto* rect = object.GetComponent<UiRect>()) return *rect;
    return *object.AddComponent<UiRect>();
}

namespace {
Rect WholeScreen(World& world) {
    const Screen& screen = world.GetService<Screen>();
    return Rect{0.0f, 0.0f, static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
}
}  // namespace

UiRect* UiRect::ParentUiRect() const {
    GameObject* parent = gameObject().ParentObject();
    return parent ? parent->GetComponent<UiRect>() : nullptr;
}

Rect UiRect::ParentRect() const {
    UiRect* parent = ParentUiRect();
    // A direct parent without a UiRect ends the climb, and the whole screen is used instead.
    return parent ? parent->ScreenRect() : WholeScreen(world());
}

Rect UiRect::ScreenRect() const {
    // A root canvas covers the screen; a nested one is laid out like any rectangle.
    if (auto* canvas = gameObject().GetComponent<Canvas>(); canvas && canvas->RootCanvas() == canvas) {
        return WholeScreen(world());
    }
    const Rect parent = ParentRect();
    const glm::vec2 anchorLow = parent.Min() + parent.Size() * anchorMin;
    const glm::vec2 anchorHigh = parent.Min() + parent.Size() * anchorMax;
    const glm::vec2 extent = (anchorHigh - anchorLow) + size;
    // The pivot fraction picks the reference point between the anchors as well as the point of the
    // rectangle placed there. With anchors at 200 and 600, pivot 0.25 and offset 10, that point is
    // 310; an extent of 400 then starts at 210.
    const glm::vec2 pivotPoint = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
    const glm::vec2 low = pivotPoint - extent * pivot;
    return Rect{low.x, low.y, extent.x, extent.y};
}

glm::vec2 UiRect::ScreenPosition() const {
    const Rect r = ScreenRect();
    return r.Min() + r.Size() * pivot;
}

// Moving anchoredPosition moves the pivot by the same amount, so adding the remaining distance
// lands on the target.
void UiRect::SetScreenPosition(glm::vec2 screenPosition) { anchoredPosition += screenPosition - ScreenPosition(); }

void UiRect::SetScreenSize(int axis, float screenSize) {
    if (axis < 0 || axis > 1) return;
    const Rect parent = ParentRect();
    const float span = parent.Size()[axis] * (anchorMax[axis] - anchorMin[axis]);
    // Can be negative: a screen size of 150 over an anchor span of 200 is stored as -50.
    size[axis] = screenSize - span;
}

void UiRect::PinToParentEdge(RectEdge edge, float inset, float length) {
    const int axis = (edge == RectEdge::Left || edge == RectEdge::Right) ? 0 : 1;
    const bool fromHigh = edge == RectEdge::Right || edge == RectEdge::Top;
    const float anchor = fromHigh ? 1.0f : 0.0f;
    // Both anchors meet at the edge, so the length no longer stretches with the parent; the other
    // axis keeps its settings.
    anchorMin[axis] = anchorMax[axis] = anchor;
    size[axis] = length;
    // Inset 20 from the left with length 80 and pivot 0.5 puts the pivot at 60; from the top it
    // would be -60, as y grows upward.
    anchoredPosition[axis] = fromHigh ? -inset - length * (1.0f - pivot[axis]) : inset + length * pivot[axis];
}

void UiRect::SetParent(Transform* parent, bool worldPositionStays) {
    const glm::vec2 position = ScreenPosition();
    const glm::vec2 extent = ScreenSize();
    transform().SetParent(parent, worldPositionStays);
    // Without worldPositionStays the anchor values stay as they are and resolve against the new
    // parent, so the rectangle may move or change size.
    if (!worldPositionStays) return;
    SetScreenSize(0, extent.x);
    SetScreenSize(1, extent.y);
    SetScreenPosition(position);
}

}  // namespace platform
