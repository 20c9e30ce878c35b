/*
 * Turns touches on the background image into posInput, which the two input getters read. A press
 * is treated as a drag to the same point, and a release zeroes both posInput and the stick. Start
 * has to find both images first, or drags are ignored.
 */
#include "player/prototypes/ManageJoystick.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/MathUtil.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectUtility.h"
#include "platform/ui/UiRect.h"

using namespace platform;

void ManageJoystick::Start() {
    imgJoystickBg = GetComponent<Image>();
    if (transform().ChildCount() > 0) imgJoystickStick = transform().GetChild(0)->GetComponent<Image>();
    if (!imgJoystickBg || !imgJoystickStick) {
        world().GetLog().Error("ManageJoystick on \"" + name() + "\" needs an image and a first child with the stick image.");
    }
}

void ManageJoystick::OnPointerDown(PointerEvent& eventData) { OnDrag(eventData); }

void ManageJoystick::OnDrag(PointerEvent& eventData) {
    Image* background = imgJoystickBg.Get();
    Image* stick = imgJoystickStick.Get();
    if (!background || !stick) return;
    const UiRect& backgroundRect = background->rectTransform();
    glm::vec2 local(0.0f);
    if (!ScreenPointToLocalPointInRectangle(backgroundRect, eventData.position, &local)) return;
    const glm::vec2 size = backgroundRect.ScreenSize();
    if (size.x <= 0.0f || size.y <= 0.0f) return;  // a collapsed background has no fractions
    posInput = local / size;
    // Only vectors longer than 1 are shortened, so small deflections keep their strength. (0.8,
    // 0.8) is about 1.13 long and becomes about (0.71, 0.71).
    if (Magnitude(posInput) > 1.0f) posInput = Normalized(posInput);
    // On a background 300 wide, an x of 0.5 puts the stick 50 from its rest position.
    stick->rectTransform().anchoredPosition = glm::vec2(size.x / 3.0f * posInput.x, size.y * posInput.y / 3.0f);
}

void ManageJoystick::OnPointerUp(PointerEvent&) {
    posInput = glm::vec2(0.0f);
    if (Image* stick = imgJoystickStick.Get()) stick->rectTransform().anchoredPosition = glm::vec2(0.0f);
}

float ManageJoystick::inputHorizontal() const {
    // The fallback works per axis: with posInput at (0.5, 0), this returns 0.5 while the vertical
    // getter reads the keyboard axis.
    return posInput.x != 0.0f ? posInput.x : world().GetService<Input>().GetAxis("Horizontal");
}

float ManageJoystick::inputVertical() const {
    return posInput.y != 0.0f ? posInput.y : world().GetService<Input>().GetAxis("Vertical");
}
