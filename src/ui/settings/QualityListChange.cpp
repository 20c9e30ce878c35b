#include "ui/settings/QualityListChange.h"

#include "platform/core/World.h"
#include "platform/render/QualitySettings.h"

using namespace platform;

void QualityListChange::Start() { SetQualityLevel(static_cast<int>(quality)); }

void QualityListChange::Update() {
    if (!reloadQuality) return;
    SetQualityLevel(static_cast<int>(quality));
    reloadQuality = false;
}

void QualityListChange::SetQualityLevel(int level) {
    QualityLevel known;
    if (!ToQualityLevel(level, known)) return;
    world().GetService<QualitySettings>().SetQualityLevel(level, true);
    // The dropdown tells its listeners only when the value really changes, so echoing the level
    // back to the dropdown that asked for it starts no loop.
    if (Dropdown* shown = dropdown.Get()) shown->SetValue(level);
}
