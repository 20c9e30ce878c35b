/*
 * Computes rectangles in screen pixels from anchors, pivot, sizeDelta and anchoredPosition, and
 * solves the same equations backwards to set a position or size. WorldRect recurses through the
 * parents on each call, so a change to a parent shows at once in its children. The setters read
 * the current parent rectangle, so their result holds for the parent at that moment.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"

namespace platform {

// Asking for the rectangle can change the object: one is added when it has none.
RectTransform& RectOf(GameObject& object) {
    if (auto* rect = object.GetComponent<RectTransform>()) return *rect;
    return *object.AddComponent<RectTransform>();
}

namespace {
Rect ScreenRect(World& world) {
    const Screen& screen = world.GetService<Screen>();
    return Rect{0.0f, 0.0f, static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
}
}  // namespace

RectTransform* RectTransform::ParentRectTransform() const {
    GameObject* parent = gameObject().ParentObject();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

// Just the direct parent is looked at; if it has no RectTransform, the whole screen stands in,
// whatever lies further up.
Rect RectTransform::ParentRect() const {
    RectTransform* parent = ParentRectTransform();
    return parent ? parent->WorldRect() : ScreenRect(world());
}

Rect RectTransform::WorldRect() const {
    // A root canvas covers the screen; a nested one is laid out like any rectangle.
    if (auto* canvas = gameObject().GetComponent<Canvas>(); canvas && canvas->RootCanvas() == canvas) {
        return ScreenRect(world());
    }
    const Rect parent = ParentRect();
    const glm::vec2 anchorLow = parent.Min() + parent.Size() * anchorMin;
    const glm::vec2 anchorHigh = parent.Min() + parent.Size() * anchorMax;
    // With a parent 800 wide from 0, anchors 0 and 1, sizeDelta -20, pivot 0.5 and no offset, the
    // size is 780, the pivot point 400 and the low edge 10.
    const glm::vec2 size = (anchorHigh - anchorLow) + sizeDelta;
    const glm::vec2 pivotPoint = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
    const glm::vec2 low = pivotPoint - size * pivot;
    return Rect{low.x, low.y, size.x, size.y};
}

glm::vec2 RectTransform::GetPosition() const {
    const Rect r = WorldRect();
    return r.Min() + r.Size() * pivot;
}

void RectTransform::SetPosition(glm::vec2 screenPosition) { anchoredPosition += screenPosition - GetPosition(); }

// Stores the difference from the anchor span: with a parent of 800 and anchors 0.25 and 0.75 the
// span is 400, so size 300 gives sizeDelta -100.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis < 0 || axis > 1) return;
    const Rect parent = ParentRect();
    const float span = parent.Size()[axis] * (anchorMax[axis] - anchorMin[axis]);
    sizeDelta[axis] = size - span;
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
    const int axis = (edge == RectEdge::Left || edge == RectEdge::Right) ? 0 : 1;
    const bool fromHigh = edge == RectEdge::Right || edge == RectEdge::Top;
    const float anchor = fromHigh ? 1.0f : 0.0f;
    anchorMin[axis] = anchorMax[axis] = anchor;
    sizeDelta[axis] = size;
    // Inset 10 from the right with size 100 and pivot 0.5 gives -60, so the rectangle runs from
    // 110 to 10 pixels left of that edge.
    anchoredPosition[axis] = fromHigh ? -inset - size * (1.0f - pivot[axis]) : inset + size * pivot[axis];
}

void RectTransform::SetParent(Transform* parent, bool worldPositionStays) {
    // Position and size must be read before the move, since both are computed from the old parent.
    const glm::vec2 position = GetPosition();
    const glm::vec2 size = Size();
    transform().SetParent(parent, worldPositionStays);
    if (!worldPositionStays) return;
    SetSizeWithCurrentAnchors(0, size.x);
    SetSizeWithCurrentAnchors(1, size.y);
    SetPosition(position);
}

}  // namespace platform
