#pragma once

#include <cstdint>
#include <optional>
#include <string>

// How a modifier changes a stat: Sum adds its value, Percentage adds the base times its value.
enum class eStatOperation : int32_t { Sum = 0, Percentage = 1 };

namespace CustomEnums {
// The player statistics kept in the player stats asset.
enum class PlayerStats : int32_t { Health = 0, Speed = 1 };

std::optional<PlayerStats> PlayerStatsFromName(const std::string& name);
const char* PlayerStatsName(PlayerStats stat);
}  // namespace CustomEnums

std::optional<eStatOperation> StatOperationFromName(const std::string& name);
