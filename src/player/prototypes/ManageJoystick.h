#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerEvents.h"

namespace platform {
class Image;
}

// An on-screen joystick made of two images: this object's background and its first child's stick.
// The finger's place on the background, as a fraction of its size, is the input (at most 1 long);
// the stick moves a third of the way toward it.
class ManageJoystick : public platform::Component,
                       public platform::IPointerDownHandler,
                       public platform::IDragHandler,
                       public platform::IPointerUpHandler,
                       public platform::IImmediateDrag {
public:
    void Start() override;
    void OnPointerDown(platform::PointerEvent& eventData) override;
    void OnDrag(platform::PointerEvent& eventData) override;
    void OnPointerUp(platform::PointerEvent& eventData) override;

    // The stick's value, or the keyboard axis while the stick is at rest on that axis.
    float inputHorizontal() const;
    float inputVertical() const;
    glm::vec2 PosInput() const { return posInput; }

private:
    platform::Ref<platform::Image> imgJoystickBg;
    platform::Ref<platform::Image> imgJoystickStick;
    glm::vec2 posInput{0.0f};
};
