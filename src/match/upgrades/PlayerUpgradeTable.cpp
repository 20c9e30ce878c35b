/*
 * Reads the upgrade steps in file order, which matters because the position of an entry is the
 * level it starts from.
 */
#include "match/upgrades/PlayerUpgradeTable.h"

std::optional<SO_PlayerUpgradeTable> SO_PlayerUpgradeTable::FromJson(const nlohmann::json& json, platform::Log& log) {
    SO_PlayerUpgradeTable table;
    for (const auto& entry : json.at("PlayerUpgrades")) {
        PlayerUpgradeData data;
        data.Cost = entry.at("Cost").get<int>();
        for (const auto& modifier : entry.at("ModifiersToAdd")) {
            auto parsed = SO_StatModifier::FromJson(modifier, log);
            // One modifier that fails to parse rejects the whole table.
            if (!parsed) return std::nullopt;
            data.ModifiersToAdd.push_back(*parsed);
        }
        table.PlayerUpgrades.push_back(std::move(data));
    }
    return table;
}
