/*
 * Turns one pointer's position into a direction and moves the handle to match. The pointer that
 * presses first owns the stick until it is released or the component is disabled; others are
 * ignored.
 */
#include "platform/ui/Joystick.h"

#include "platform/core/GameObject.h"
#include "platform/ui/UiRect.h"

namespace platform {

glm::vec2 Joystick::Direction() const { return isActiveAndEnabled() ? value_ : glm::vec2(0.0f); }

void Joystick::Push(glm::vec2 screenPosition) {
    const Rect r = RectOf(gameObject()).ScreenRect();
    const float range = movementRange > 0.0f ? movementRange : r.width * 0.5f;
    // A rectangle without width gives no range to divide by, so the last value stays.
    if (range <= 0.0f) return;
    glm::vec2 v = (screenPosition - r.Center()) / range;
    const float length = glm::length(v);
    // Only the length is cut, not the direction: at range 50 an offset of (100, 0) gives (1, 0)
    // and the handle stops at 50.
    if (length > 1.0f) v /= length;
    value_ = v;
    if (UiRect* stick = handle.Get()) stick->anchoredPosition = v * range;
}

void Joystick::Release() {
    value_ = glm::vec2(0.0f);
    pointerId_ = kNoPointer;
    if (UiRect* stick = handle.Get()) stick->anchoredPosition = glm::vec2(0.0f);
}

void Joystick::OnPointerDown(PointerEvent& eventData) {
    if (IsPressed()) return;  // a second finger does not take the stick over
    pointerId_ = eventData.pointerId;
    Push(eventData.position);
}

void Joystick::OnDrag(PointerEvent& eventData) {
    if (eventData.pointerId == pointerId_) Push(eventData.position);
}

void Joystick::OnPointerUp(PointerEvent& eventData) {
    if (eventData.pointerId == pointerId_) Release();
}

void Joystick::OnDisable() { Release(); }

}  // namespace platform
