#pragma once

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/core/PerWorld.h"
#include "platform/log/Log.h"
#include "player/stats/Stat.h"
#include "player/stats/StatOperation.h"
#include "player/stats/UDictionary.h"

using PlayerStatsMap = UDictionary<CustomEnums::PlayerStats, std::shared_ptr<Stat<float>>>;

// The device-wide player stats asset ("Stats/PlayerStats"): one Health and one Speed stat that every
// character on the device reads.
class SO_PlayerStats {
public:
    static constexpr const char* kResourceType = "SO_PlayerStats";
    static constexpr const char* kResourcePath = "Stats/PlayerStats";
    static std::optional<SO_PlayerStats> FromJson(const nlohmann::json& json, platform::Log& log);

    // Loads the asset on first use; throws (after logging an error) when it is missing or of another kind.
    static SO_PlayerStats& Instance();

    // The stats, every one initialized to its authored value on the first access of the device.
    PlayerStatsMap& PlayerStats();

private:
    void InitializeAllStats();

    static platform::PerWorld<std::shared_ptr<SO_PlayerStats>> _instance;
    PlayerStatsMap _playerStats;
    bool _bIsInitialized = false;
};

// An authored modifier, listed by the upgrade table.
struct SO_StatModifier {
    static constexpr const char* kResourceType = "SO_StatModifier";
    static std::optional<SO_StatModifier> FromJson(const nlohmann::json& json, platform::Log& log);

    CustomEnums::PlayerStats StatToModify = CustomEnums::PlayerStats::Health;
    eStatOperation OperationToApply = eStatOperation::Sum;
    int32_t ValueToApply = 0;
};
