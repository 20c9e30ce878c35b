#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerEvents.h"

namespace platform {

class UiRect;

// The on-screen joystick: a finger pressed on its rectangle and dragged pushes the stick; the value
// is the offset from the rectangle's centre divided by the movement range (half the rectangle's
// width unless set), at most 1 long. Released, disabled or hidden, it reads (0, 0).
class Joystick : public Component,
                 public IPointerDownHandler,
                 public IDragHandler,
                 public IPointerUpHandler,
                 public IImmediateDrag {
public:
    float movementRange = 0.0f;  // pixels; 0: half the rectangle's width
    Ref<UiRect> handle;   // the stick image, moved with the value

    glm::vec2 Direction() const;
    float Horizontal() const { return Direction().x; }
    float Vertical() const { return Direction().y; }
    bool IsPressed() const { return pointerId_ != kNoPointer; }

    void OnPointerDown(PointerEvent& eventData) override;
    void OnDrag(PointerEvent& eventData) override;
    void OnPointerUp(PointerEvent& eventData) override;
    void OnDisable() override;

private:
    static constexpr int kNoPointer = -1000;
    void Push(glm::vec2 screenPosition);
    void Release();

    glm::vec2 value_{0.0f};
    int pointerId_ = kNoPointer;
};

}  // namespace platform
