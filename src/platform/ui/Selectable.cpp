/*
 * Turns clicks into button presses and toggle flips, and tracks selection through the event
 * system. Clicks count just for the left button on an interactable widget, while setting a toggle
 * from code skips that check.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace platform {

void Selectable::Select() { world().GetService<EventSystem>().SetSelectedGameObject(&gameObject()); }

bool Selectable::IsSelected() const {
    // FindService may give null, in which case nothing counts as selected.
    const EventSystem* events = world().FindService<EventSystem>();
    return events && events->CurrentSelectedGameObject() == &gameObject();
}

void Button::OnPointerClick(PointerEvent& eventData) {
    if (eventData.button != PointerButton::Left) return;
    Press();
}

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

void Toggle::SetIsOn(bool on) { Apply(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Apply(on, false); }

void Toggle::Apply(bool on, bool notify) {
    const bool changed = on != isOn_;
    isOn_ = on;
    // Updated even when the state is unchanged, so setting the same value brings the check mark
    // back in line with it.
    if (Graphic* check = graphic.Get()) check->SetEnabled(on);
    if (changed && notify) onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEvent& eventData) {
    if (eventData.button != PointerButton::Left || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

}  // namespace platform
