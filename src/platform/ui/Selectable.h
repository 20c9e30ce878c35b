#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiEvent.h"

namespace platform {

class Graphic;

// Base of the widgets a player operates. Not interactable (or not active and enabled), a widget
// ignores the pointer; its graphic still catches it, so it keeps blocking what lies under it.
class Selectable : public Component {
public:
    bool interactable = true;

    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    // Makes this the event system's selected object.
    void Select();
    bool IsSelected() const;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    UiEvent<> onClick;

    void OnPointerClick(PointerEvent& eventData) override;
    // What a click does: the listeners run when the button is interactable.
    void Press();
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    UiEvent<bool> onValueChanged;
    Ref<Graphic> graphic;  // the check mark, enabled while on

    bool GetIsOn() const { return isOn_; }
    // Notifies only when the state changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick(PointerEvent& eventData) override;

private:
    void Apply(bool on, bool notify);
    bool isOn_ = false;
};

}  // namespace platform
