#pragma once

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "player/stats/PlayerStatsAsset.h"

// One level step: the points that must be exceeded to take it, and the modifiers that apply above it.
struct PlayerUpgradeData {
    int Cost = 0;
    std::vector<SO_StatModifier> ModifiersToAdd;
};

// The upgrade table ("Upgrades/PlayerUpgradesData"): entry k leads from level k to level k + 1.
struct SO_PlayerUpgradeTable {
    static constexpr const char* kResourceType = "SO_PlayerUpgradeTable";
    static constexpr const char* kResourcePath = "Upgrades/PlayerUpgradesData";
    static std::optional<SO_PlayerUpgradeTable> FromJson(const nlohmann::json& json, platform::Log& log);

    std::vector<PlayerUpgradeData> PlayerUpgrades;
};
