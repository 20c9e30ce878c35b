/*
 * Stores the dropdown's value, announces it to subscribers, and only then treats it as a quality
 * level.
 */
#include "ui/settings/QualityHandler.h"

#include "platform/core/World.h"
#include "platform/render/QualitySettings.h"

using namespace platform;

void QualityHandler::Awake() { RegisterMethod("OnDropdownValueChanged", &QualityHandler::OnDropdownValueChanged); }

void QualityHandler::OnDropdownValueChanged() {
    Dropdown* source = dropdown.Get();
    if (!source) {
        world().GetLog().Error("The quality handler on '" + gameObject().GetName() + "' has no dropdown to read.");
        return;
    }
    index_ = source->GetValue();
    onValueChanged.Raise(index_);

    QualityLevel level;
    // Subscribers have already received the raw value, so a value of 3 is announced but changes
    // neither the engine's level nor the applier.
    if (!ToQualityLevel(index_, level)) return;
    world().GetService<QualitySettings>().SetQualityLevel(index_, true);
    if (QualityListChange* applier = settings.Get()) {
        applier->quality = level;
        applier->reloadQuality = true;
    }
}
