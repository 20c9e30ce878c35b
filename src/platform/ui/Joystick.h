#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerEvents.h"

namespace platform {

class RectTransform;

// The on-screen joystick: a finger pressed on its rectangle and dragged pushes the stick; the value
// is the offset from the rectangle's centre divided by the movement range (half the rectangle's
// width unless set), at most 1 long. Released, disabled or hidden, it reads (0, 0).
class Joystick : public Component,
                 public IPointerDownHandler,
                 public IDragHandler,
                 public IPointerUpHandler,
                 public IInitializePotentialDragHandler {
public:
    float movementRange = 0.0f;  // pixels; 0: half the rectangle's width
    Ref<RectTransform> handle;   // the stick image, moved with the value

    glm::vec2 Direction() const;
    float Horizontal() const { return Direction().x; }
    float Vertical() const { return Direction().y; }
    bool IsPressed() const { return pointerId_ != kNoPointer; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override { eventData.useDragThreshold = false; }
    void OnDisable() override;

private:
    static constexpr int kNoPointer = -1000;
    void Push(glm::vec2 screenPosition);
    void Release();

    glm::vec2 value_{0.0f};
    int pointerId_ = kNoPointer;
};

}  // namespace platform
