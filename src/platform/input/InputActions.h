#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Events.h"

namespace platform {

// The input-actions component: while enabled it reads the "Move" action (the raw axes "Horizontal"
// and "Vertical") every frame and, whenever the value differs from the last one delivered (rest,
// (0, 0), when it is enabled), delivers the message "OnMove" with the two floats x and y to every
// component of its object that registered that method, and raises Move() for typed listeners.
// Disabled, it delivers nothing.
class InputActions : public Component {
public:
    void OnEnable() override;
    void Update() override;

    glm::vec2 MoveValue() const { return move_; }
    EventList<glm::vec2>& Move() { return moveEvent_; }

private:
    void Deliver(glm::vec2 value);

    glm::vec2 move_{0.0f};
    EventList<glm::vec2> moveEvent_;
};

}  // namespace platform
