#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Dropdown.h"
#include "ui/settings/QualityLevel.h"

// Applies its quality level before the first frame and again on the frame after a change was asked
// for, and keeps its dropdown showing the level.
class QualityListChange : public platform::Component {
public:
    platform::Ref<platform::Dropdown> dropdown;  // mirrors the level
    QualityLevel quality = QualityLevel::Low;
    bool reloadQuality = false;  // apply `quality` again on the next frame

    void Start() override;
    void Update() override;

    // Makes a Low, Medium or High level current; any other value does nothing.
    void SetQualityLevel(int level);
};
