/*
 * Reads player stats and stat modifiers from JSON and hands out one shared stats object per world.
 * Loading only builds the stats; the first PlayerStats() call initializes them, so they should be
 * reached through that accessor. Unknown names and unequal list lengths are logged and give an
 * empty result, while missing or wrongly typed fields throw from the JSON library.
 */
#include "player/stats/PlayerStatsAsset.h"

#include <stdexcept>

#include "platform/core/World.h"
#include "platform/data/Resources.h"

namespace CustomEnums {
// The match is exact and case-sensitive: "health" gives an empty result.
std::optional<PlayerStats> PlayerStatsFromName(const std::string& name) {
    if (name == "Health") return PlayerStats::Health;
    if (name == "Speed") return PlayerStats::Speed;
    return std::nullopt;
}
// Everything other than Health is named "Speed", so a further stat needs its own case here as well
// as in the parser above.
const char* PlayerStatsName(PlayerStats stat) { return stat == PlayerStats::Health ? "Health" : "Speed"; }
}  // namespace CustomEnums

std::optional<eStatOperation> StatOperationFromName(const std::string& name) {
    if (name == "Sum") return eStatOperation::Sum;
    if (name == "Percentage") return eStatOperation::Percentage;
    return std::nullopt;
}

platform::PerWorld<std::shared_ptr<SO_PlayerStats>> SO_PlayerStats::_instance;

// Keys and values come as two separate lists paired by position, so both are filled in file order
// and their lengths are compared at the end.
std::optional<SO_PlayerStats> SO_PlayerStats::FromJson(const nlohmann::json& json, platform::Log& log) {
    const auto& map = json.at("playerStats");
    const auto& keys = map.at("keys");
    const auto& values = map.at("values");
    SO_PlayerStats asset;
    for (const auto& key : keys) {
        auto stat = CustomEnums::PlayerStatsFromName(key.get<std::string>());
        if (!stat) {
            log.Error("Unknown player stat '" + key.get<std::string>() + "' in the player stats asset.");
            return std::nullopt;
        }
        asset._playerStats.Keys().push_back(*stat);
    }
    for (const auto& value : values) {
        if (value.is_null()) {
            // A null value still takes its place, which keeps later values lined up with their
            // keys. Whoever looks up a stat must therefore expect a null pointer.
            asset._playerStats.Values().push_back(nullptr);
        } else {
            asset._playerStats.Values().push_back(
                std::make_shared<Stat<float>>(value.at("InspectorStat").get<float>()));
        }
    }
    if (asset._playerStats.Keys().size() != asset._playerStats.Values().size()) {
        log.Error("The player stats asset has " + std::to_string(keys.size()) + " keys but " +
                  std::to_string(values.size()) + " values.");
        return std::nullopt;
    }
    return asset;
}

SO_PlayerStats& SO_PlayerStats::Instance() {
    // A reference to this world's slot, so the assignment below stores the loaded asset for later
    // calls. After a failed load the slot stays empty and the next call tries again.
    std::shared_ptr<SO_PlayerStats>& instance = _instance.Get();
    if (!instance) {
        platform::World* world = platform::World::Current();
        if (world) instance = world->GetResources().Load<SO_PlayerStats>(kResourcePath);
        if (!instance) {
            platform::Debug::LogError("The player stats asset \"Stats/PlayerStats\" could not be loaded.");
            throw std::runtime_error("The player stats asset is missing.");
        }
    }
    return *instance;
}

PlayerStatsMap& SO_PlayerStats::PlayerStats() {
    // The flag belongs to the object, so initialization runs once per loaded asset and later calls
    // return the map as it stands.
    if (!_bIsInitialized) {
        InitializeAllStats();
        _bIsInitialized = true;
    }
    return _playerStats;
}

void SO_PlayerStats::InitializeAllStats() {
    for (auto& stat : _playerStats.Values()) {
        if (stat) stat->InitializeStat();
    }
}

std::optional<SO_StatModifier> SO_StatModifier::FromJson(const nlohmann::json& json, platform::Log& log) {
    SO_StatModifier modifier;
    auto stat = CustomEnums::PlayerStatsFromName(json.at("StatToModify").get<std::string>());
    auto operation = StatOperationFromName(json.at("OperationToApply").get<std::string>());
    // Both names are resolved before either is stored, so one check covers them and no half-filled
    // modifier is returned.
    if (!stat || !operation) {
        log.Error("A stat modifier names an unknown stat or operation.");
        return std::nullopt;
    }
    modifier.StatToModify = *stat;
    modifier.OperationToApply = *operation;
    modifier.ValueToApply = json.at("ValueToApply").get<int32_t>();
    return modifier;
}
