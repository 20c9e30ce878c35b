/*
 * Checks and stores the drawing settings of the device. Each setter tests its input first and, on
 * refusal, logs and leaves the old value as it was. An accepted quality level is also announced to
 * the listeners.
 */
#include "platform/render/QualitySettings.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

namespace platform {

QualitySettings::QualitySettings(World& world) : world_(world) {}

bool QualitySettings::SetNames(std::vector<std::string> names) {
    if (names.empty()) {
        world_.GetLog().Error("Quality levels need at least one level.");
        return false;
    }
    names_ = std::move(names);
    // A shorter list can leave the level past its end: level 2 with two names becomes 1. The empty
    // check above keeps the upper bound from falling below 0.
    current_ = std::clamp(current_, 0, Count() - 1);
    return true;
}

bool QualitySettings::SetQualityLevel(int level, bool applyExpensiveChanges) {
    if (level < 0 || level >= Count()) {
        world_.GetLog().Warning("Quality level " + std::to_string(level) + " is out of range (0 to " +
                                std::to_string(Count() - 1) + "); the level stays " + std::to_string(current_) + ".");
        return false;
    }
    current_ = level;
    lastExpensive_ = applyExpensiveChanges;
    // Raised after the fields are set, so listeners that ask for the level see the new one.
    // Setting the current level again raises it too.
    changed_.Raise(level);
    return true;
}

bool QualitySettings::SetVSyncCount(int count) {
    if (count < 0 || count > 4) {
        world_.GetLog().Warning("Vertical sync count " + std::to_string(count) + " is out of range (0 to 4).");
        return false;
    }
    vSyncCount_ = count;
    return true;
}

void RenderPipeline::SetRenderScale(float scale) {
    // Tested before the clamp because NaN would pass through it; infinities are refused here as
    // well.
    if (!std::isfinite(scale)) {
        world_.GetLog().Error("A render scale that is not a number was refused.");
        return;
    }
    renderScale_ = std::clamp(scale, 0.1f, 2.0f);
}

}  // namespace platform
