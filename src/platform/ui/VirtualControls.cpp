#include "platform/ui/VirtualControls.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/VirtualInput.h"
#include "platform/ui/Joystick.h"

namespace platform {

// The table must exist before the first press, or its input step would only start next frame and
// the press would come a frame late.
void VirtualButton::Awake() { world().GetService<VirtualInput>(); }

void VirtualButton::OnPointerDown(PointerEvent& eventData) {
    if (IsHeld()) return;  // a second finger on the same button changes nothing
    pointerId_ = eventData.pointerId;
    auto& input = world().GetService<VirtualInput>();
    input.PressButton(buttonName);
    input.SetAxis(buttonName, axisValue);
}

void VirtualButton::OnPointerUp(PointerEvent& eventData) {
    if (eventData.pointerId == pointerId_) Release();
}

void VirtualButton::OnDisable() { Release(); }

void VirtualButton::Release() {
    if (!IsHeld()) return;
    pointerId_ = kNoPointer;
    // Looked up, not made: a World tearing down may already have let its services go.
    if (VirtualInput* input = world().FindService<VirtualInput>()) {
        input->ReleaseButton(buttonName);
        input->SetAxis(buttonName, 0.0f);
    }
}

void VirtualStick::OnEnable() {
    if (!joystick) joystick = GetComponent<Joystick>();
    Ref<VirtualStick> self(this);
    feeder_ = world().GetService<VirtualInput>().AddFeeder([self](VirtualInput& input) {
        const VirtualStick* stick = self.Get();
        if (!stick) return;
        const Joystick* source = stick->joystick.Get();
        const glm::vec2 value = source ? source->Direction() : glm::vec2(0.0f);
        input.SetAxis(stick->horizontalAxis, value.x);
        input.SetAxis(stick->verticalAxis, value.y);
    });
}

void VirtualStick::OnDisable() {
    VirtualInput* input = world().FindService<VirtualInput>();
    if (!input) return;
    input->RemoveFeeder(feeder_);
    feeder_ = 0;
    input->SetAxis(horizontalAxis, 0.0f);
    input->SetAxis(verticalAxis, 0.0f);
}

}  // namespace platform
