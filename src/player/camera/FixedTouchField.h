#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"

// A touch area of the screen that turns the drag of one pointer into a per-frame distance in
// pixels. The camera reads TouchDist after the frame's updates; the fire button hands its own
// presses over through ControlFromShoot so that a finger holding it also turns the camera.
// Needs a raycast-target graphic on its object to receive pointer presses.
class FixedTouchField : public platform::Component,
                        public platform::IPointerDownHandler,
                        public platform::IPointerUpHandler {
public:
    glm::vec2 TouchDist{0.0f};   // the drag of this frame; (0, 0) while not pressed
    glm::vec2 PointerOld{0.0f};  // the tracked pointer's last screen position
    int PointerId = 0;           // touches from 0 upward (finger id), the mouse below 0
    bool Pressed = false;

    void OnPointerDown(platform::PointerEvent& eventData) override;
    // Only the tracked pointer's release ends the drag.
    void OnPointerUp(platform::PointerEvent& eventData) override;
    // Starts tracking a pointer that went down on another control (the fire button).
    void ControlFromShoot(const platform::PointerEvent& eventData);

    void Update() override;
    void OnDisable() override;

private:
    void Track(const platform::PointerEvent& eventData);
    glm::vec2 TrackedPosition() const;
};
