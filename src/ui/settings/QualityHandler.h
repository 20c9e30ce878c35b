#pragma once

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/ui/Dropdown.h"
#include "ui/settings/QualityListChange.h"

// Reads a quality dropdown: the chosen level is made current at once and handed to the applier,
// which sets it again on the next frame.
class QualityHandler : public platform::Component {
public:
    platform::Ref<QualityListChange> settings;  // the applier to notify
    platform::EventList<int> onValueChanged;    // the dropdown's value, each time it is read
    int index_ = 0;                             // the last value read
    platform::Ref<platform::Dropdown> dropdown;

    void Awake() override;

    // Bound to the dropdown's value changes.
    void OnDropdownValueChanged();
};
