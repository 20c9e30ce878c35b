/*
 * Holds a value within limits and reports its changes. Code, new limits and the pointer all end in
 * Apply, which constrains the value, stores it and notifies if it differs.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/ui/UiRect.h"

namespace platform {

float Slider::Constrain(float value) const {
    // The limits may be given in reverse, but std::clamp needs the lower one first.
    const float low = std::min(minValue_, maxValue_);
    const float high = std::max(minValue_, maxValue_);
    value = std::clamp(value, low, high);
    return wholeNumbers_ ? std::round(value) : value;
}

void Slider::Apply(float value, bool notify) {
    // NaN must be stopped here: its comparisons are false, so it would pass through the clamp and
    // count as a change on each call.
    if (std::isnan(value)) {
        world().GetLog().Error("Slider \"" + name() + "\": a value that is not a number was refused.");
        return;
    }
    const float constrained = Constrain(value);
    if (constrained == value_) return;
    value_ = constrained;
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float value) { Apply(value, true); }
void Slider::SetValueWithoutNotify(float value) { Apply(value, false); }

void Slider::SetMinValue(float value) {
    minValue_ = value;
    // Applies the new limit to the current value and notifies if that moves it: lowering the
    // maximum to 0.5 turns 0.8 into 0.5.
    SetValue(value_);
}
void Slider::SetMaxValue(float value) {
    maxValue_ = value;
    SetValue(value_);
}
void Slider::SetWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    SetValue(value_);
}

float Slider::GetNormalizedValue() const {
    if (maxValue_ == minValue_) return 0.0f;
    return (value_ - minValue_) / (maxValue_ - minValue_);
}

void Slider::SetNormalizedValue(float normalized) {
    // Between 10 and 20, 0.25 gives 12.5; with whole numbers this becomes 13, which reads back as
    // 0.3.
    SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(normalized, 0.0f, 1.0f));
}

void Slider::SetFromPointer(const PointerEvent& eventData) {
    if (!IsInteractable() || eventData.button != PointerButton::Left) return;
    const Rect r = RectOf(gameObject()).ScreenRect();
    if (r.width <= 0.0f) return;
    // For a rectangle starting at x 100 and 200 wide, a pointer at 150 gives 0.25; beyond the ends
    // it is clamped to 0 or 1.
    SetNormalizedValue((eventData.position.x - r.x) / r.width);
}

void Slider::OnPointerDown(PointerEvent& eventData) { SetFromPointer(eventData); }
void Slider::OnDrag(PointerEvent& eventData) { SetFromPointer(eventData); }

}  // namespace platform
