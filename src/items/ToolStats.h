#pragma once

#include <vector>

#include "platform/core/Component.h"

// A tool with levels beside an item: pickaxes and axes mine, guns shoot; upgrades raise the level.
class ToolStats : public platform::Component {
public:
    enum class ToolType { pickaxe = 0, axe = 1, gun = 2 };
    struct LevelStats {
        float miningSpeed = 0.0f;  // health one mining hit takes from a resource
    };

    std::vector<LevelStats> levelStats;  // level 0 first
    LevelStats currentStats;
    int currentLevel = 0;
    ToolType tooltype = ToolType::pickaxe;

    void Start() override;
    bool IsMaxLevel() const;
    // One level up, with that level's stats and icon; nothing at the last level.
    void IncreaseLevel();
    // Sets a level directly (a dropped tool made again at its slot's level).
    void SetLevel(int level);

private:
    bool ValidLevel(int level) const { return level >= 0 && level < static_cast<int>(levelStats.size()); }
    void ApplyLevel(int level);
};
