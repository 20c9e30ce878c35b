#pragma once

#include "platform/ui/Selectable.h"

namespace platform {

// A value between a minimum and a maximum, left to right, set by code or by pressing and dragging
// along the slider's rectangle. Whole numbers round the value. Listeners hear only real changes.
class Slider : public Selectable,
               public IPointerDownHandler,
               public IDragHandler,
               public IImmediateDrag {
public:
    UiEvent<float> onValueChanged;

    float GetMinValue() const { return minValue_; }
    float GetMaxValue() const { return maxValue_; }
    bool GetWholeNumbers() const { return wholeNumbers_; }
    void SetMinValue(float value);
    void SetMaxValue(float value);
    void SetWholeNumbers(bool whole);

    float GetValue() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float GetNormalizedValue() const;
    void SetNormalizedValue(float normalized);

    void OnPointerDown(PointerEvent& eventData) override;
    void OnDrag(PointerEvent& eventData) override;

private:
    float Constrain(float value) const;
    void Apply(float value, bool notify);
    void SetFromPointer(const PointerEvent& eventData);

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
};

}  // namespace platform
