/*
 * Keeps a tool's level, its current stats and the icon of the item beside it in step.
 * IncreaseLevel and SetLevel check the level first and then share ApplyLevel, which indexes
 * levelStats without a check of its own. Start loads the stats only and leaves the icon alone.
 */
#include "items/ToolStats.h"

#include "items/Item1.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"

using platform::Debug::LogError;

void ToolStats::Start() {
    if (levelStats.empty()) return;
    if (!ValidLevel(currentLevel)) {
        LogError("'" + gameObject().GetName() + "' starts at level " + std::to_string(currentLevel) +
                 " but has " + std::to_string(levelStats.size()) + " levels.");
        return;
    }
    currentStats = levelStats[currentLevel];
}

// With 3 levels the last is 2. An empty list gives -1, so level 0 counts as the maximum and
// IncreaseLevel does nothing.
bool ToolStats::IsMaxLevel() const { return currentLevel >= static_cast<int>(levelStats.size()) - 1; }

void ToolStats::IncreaseLevel() {
    if (IsMaxLevel()) return;
    if (!ValidLevel(currentLevel + 1)) {
        LogError("'" + gameObject().GetName() + "' cannot go up from level " + std::to_string(currentLevel) +
                 ".");
        return;
    }
    ApplyLevel(currentLevel + 1);
}

void ToolStats::SetLevel(int level) {
    if (!ValidLevel(level)) {
        LogError("'" + gameObject().GetName() + "' has no level " + std::to_string(level) + " (it has " +
                 std::to_string(levelStats.size()) + "); level unchanged.");
        return;
    }
    ApplyLevel(level);
}

void ToolStats::ApplyLevel(int level) {
    currentLevel = level;
    currentStats = levelStats[level];
    // Level and stats are already set here, so a missing icon does not undo the change.
    Item1* item = GetComponent<Item1>();
    if (!item || level >= static_cast<int>(item->upgradeIcon.size())) {
        LogError("'" + gameObject().GetName() + "' has no icon for level " + std::to_string(level) +
                 "; icon unchanged.");
        return;
    }
    item->icon = item->upgradeIcon[level];
}
