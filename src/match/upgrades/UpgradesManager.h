#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "match/upgrades/PendingUpgradePoints.h"
#include "match/upgrades/PlayerUpgradeTable.h"
#include "platform/async/Task.h"
#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/PerWorld.h"

// The device's meta-progression: loads the upgrade table, reloads the upgrade points and level from
// the cloud store, spends points on the next level, adds the points a match earned, and rebuilds the
// player stat modifiers from the level. One per device, kept across scene loads.
class UpgradesManager : public platform::Component {
public:
    using OnUpgradeUpdated = platform::EventList<int>;

    int iWaveToScore = 1000;
    OnUpgradeUpdated onUpgradePointsUpdated;
    OnUpgradeUpdated onUpgradeLevelUpdated;
    int currentUpgradeLevel = -1;  // -1 until the first level load finished

    // The registered manager; else any live one; else a new object "PlayerUpgrades" with one.
    static UpgradesManager* Instance();

    // The table, loaded on first use; nullptr (logged) while the resource is missing.
    std::shared_ptr<SO_PlayerUpgradeTable> PlayerUpgrades();

    void Awake() override;
    void Start() override;

    // Reloads through the manager's queue, so a reload never lands in the middle of a purchase or of
    // added points; a failure reaches the awaiting caller.
    platform::Task<void> GetUpgradePoints();
    platform::Task<void> GetUpgradeLevel();
    // The cost of the next step; only defined for levels 0 to entries - 1 (else 0, logged).
    int GetUpgradeScoreForCurrentLevel();
    int GetScoreToAddFromWave(int Waves) const { return Waves * iWaveToScore; }

    void ModifyUpgradePointsFromWaves(int NumWaves);
    // The three below run to their end without anybody awaiting them; failures are logged. Every
    // operation of the manager runs in one queue, one after another, so a purchase, added points and
    // reloads never work on the same stale total.
    void ModifyUpgradePoints(int ScoreToModify);
    void TryUpgradeLevel();
    // Reloads the level, then replaces the manager's own stat modifiers with the level's. Every other
    // modifier stays: an apply that ends late, in the match, keeps a shield taken meanwhile.
    void ApplyAllUpgrades();
    // The same at once, from the level this manager knows (the last one loaded or bought). Both roads
    // into a match call it as the room is joined, before the game scene loads, so the character reads
    // the bought upgrades when it spawns. With no level known yet, the level is loaded and applied as
    // soon as the store answers.
    void ApplyKnownUpgrades();

    // Points earned on this device and not yet known to be stored, for the signed-in player: they go
    // with the next save of the total, also after a restart (see PendingUpgradePoints).
    int PendingPoints();
    // Finishes once every operation queued so far has run (a failed one fails it).
    platform::Task<void> WhenIdle() const { return lastOperation_.Valid() ? lastOperation_ : platform::CompletedTask(); }

private:
    static platform::PerWorld<platform::Ref<UpgradesManager>> _instance;

    platform::Task<void> Enqueue(std::function<platform::Task<void>()> operation);
    platform::Task<void> ReloadPoints(bool saveTotal);
    platform::Task<void> ReloadLevel();
    platform::Task<bool> SaveTotal(std::map<std::string, std::string> alongWith);
    PendingUpgradePoints& Pending();
    std::string PlayerId();
    platform::Task<void> AddPoints(int scoreToModify);
    platform::Task<void> BuyNextLevel();
    platform::Task<void> ReloadAndApply();
    platform::Task<void> StartUp();
    void RebuildModifiers();

    std::shared_ptr<SO_PlayerUpgradeTable> _playerUpgrades;
    platform::Task<void> lastOperation_;
    std::optional<PendingUpgradePoints> pending_;
    // The ids of the earned batches that the stored total holds, as last loaded or saved.
    std::vector<std::string> storedBatchIds_;
    bool purchasePending_ = false;
};
