#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerEvents.h"

namespace platform {

class Joystick;

// An on-screen button that feeds the virtual input: while a finger holds it, the virtual button
// `buttonName` is held and the virtual axis of the same name reads `axisValue` (aim controls are
// read as axes). Released, disabled or hidden, both return to rest.
class VirtualButton : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    std::string buttonName = "Fire1";
    float axisValue = 1.0f;

    bool IsHeld() const { return pointerId_ != kNoPointer; }

    void Awake() override;
    void OnPointerDown(PointerEvent& eventData) override;
    void OnPointerUp(PointerEvent& eventData) override;
    void OnDisable() override;

private:
    static constexpr int kNoPointer = -1000;
    void Release();
    int pointerId_ = kNoPointer;
};

// Feeds an on-screen joystick's value into two virtual axes in every input step.
class VirtualStick : public Component {
public:
    Ref<Joystick> joystick;  // the stick on this object when not set
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    void OnEnable() override;
    void OnDisable() override;

private:
    int feeder_ = 0;
};

}  // namespace platform
