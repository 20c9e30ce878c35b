/*
 * Scrolls by shifting the content's anchoredPosition, and derives the normalized position from
 * where the content and view rectangles lie on the screen. No scroll position is stored, so moving
 * or resizing either rectangle from elsewhere changes what is read back.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/UiRect.h"

namespace platform {

UiRect* ScrollView::View() const {
    if (UiRect* view = viewport.Get()) return view;
    // Without a viewport the object's own rectangle serves, and RectOf adds one if it is missing.
    return &RectOf(gameObject());
}

float ScrollView::Normalized(int axis) const {
    UiRect* c = content.Get();
    if (!c) return 0.0f;
    const Rect view = View()->ScreenRect();
    const Rect area = c->ScreenRect();
    const float hidden = area.Size()[axis] - view.Size()[axis];
    // Content that fits has no range to divide by, so the answer is 1 when its low edge lies below
    // the view's and 0 otherwise.
    if (hidden <= 0.0f) return view.Min()[axis] > area.Min()[axis] ? 1.0f : 0.0f;
    // With the view from 100 to 300 and content 500 long starting at -50, 300 is hidden and the
    // result is 150 / 300 = 0.5.
    return std::clamp((view.Min()[axis] - area.Min()[axis]) / hidden, 0.0f, 1.0f);
}

void ScrollView::SetNormalized(int axis, float value) {
    UiRect* c = content.Get();
    if (!c) return;
    const Rect view = View()->ScreenRect();
    const Rect area = c->ScreenRect();
    const float hidden = area.Size()[axis] - view.Size()[axis];
    // The inverse of Normalized: 0.5 with 300 hidden puts the low edge 150 below the view's.
    // Content that fits is aligned with the view's low edge.
    const float wantedMin = view.Min()[axis] - std::clamp(value, 0.0f, 1.0f) * std::max(0.0f, hidden);
    const glm::vec2 before = GetNormalizedPosition();
    c->anchoredPosition[axis] += wantedMin - area.Min()[axis];
    if (GetNormalizedPosition() != before) onValueChanged.Invoke(GetNormalizedPosition());
}

glm::vec2 ScrollView::GetNormalizedPosition() const { return glm::vec2(Normalized(0), Normalized(1)); }

// Each axis notifies on its own, so listeners may run twice, the first time with the old y.
void ScrollView::SetNormalizedPosition(glm::vec2 position) {
    SetNormalized(0, position.x);
    SetNormalized(1, position.y);
}

void ScrollView::SetVerticalNormalizedPosition(float value) { SetNormalized(1, value); }
void ScrollView::SetHorizontalNormalizedPosition(float value) { SetNormalized(0, value); }

// Nothing to prepare: OnDrag works from each event's own delta.
void ScrollView::OnBeginDrag(PointerEvent&) {}

void ScrollView::OnDrag(PointerEvent& eventData) {
    UiRect* c = content.Get();
    if (!c || !isActiveAndEnabled()) return;
    const Rect view = View()->ScreenRect();
    for (int axis = 0; axis < 2; ++axis) {
        if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
        const Rect area = c->ScreenRect();
        const float hidden = area.Size()[axis] - view.Size()[axis];
        if (hidden <= 0.0f) continue;  // content that fits does not scroll
        // The content's low edge stays between view.min - hidden and view.min.
        const float wantedMin = std::clamp(area.Min()[axis] + eventData.delta[axis], view.Min()[axis] - hidden, view.Min()[axis]);
        c->anchoredPosition[axis] += wantedMin - area.Min()[axis];
    }
    // Raised for each drag handled, even when the content was already at its end.
    onValueChanged.Invoke(GetNormalizedPosition());
}

void ScrollView::OnEndDrag(PointerEvent&) {}

}  // namespace platform
