#include "player/camera/FixedTouchField.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"

using namespace platform;

void FixedTouchField::OnPointerDown(PointerEvent& eventData) { Track(eventData); }

void FixedTouchField::ControlFromShoot(const PointerEvent& eventData) { Track(eventData); }

void FixedTouchField::OnPointerUp(PointerEvent& eventData) {
    // A second finger that went down here took over the drag; the first one's release must not end it.
    if (eventData.pointerId == PointerId) Pressed = false;
}

void FixedTouchField::Track(const PointerEvent& eventData) {
    Pressed = true;
    PointerId = eventData.pointerId;
    PointerOld = eventData.position;
}

void FixedTouchField::Update() {
    if (!Pressed) {
        TouchDist = glm::vec2(0.0f);
        return;
    }
    const glm::vec2 position = TrackedPosition();
    TouchDist = position - PointerOld;
    PointerOld = position;
}

// Hidden with its screen mid-drag, it would never hear the release: the drag ends here instead of
// leaving a stale distance for the camera to add up.
void FixedTouchField::OnDisable() {
    Pressed = false;
    TouchDist = glm::vec2(0.0f);
}

// The finger with the tracked id; the mouse for mouse pointers and for a finger no longer on the screen.
glm::vec2 FixedTouchField::TrackedPosition() const {
    const Input& input = world().GetService<Input>();
    if (PointerId >= 0) {
        for (const Touch& touch : input.Touches()) {
            if (touch.fingerId == PointerId) return touch.position;
        }
    }
    return input.MousePosition();
}
