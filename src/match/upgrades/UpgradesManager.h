#pragma once

#include <memory>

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

    platform::Task<void> GetUpgradePoints();
    platform::Task<void> GetUpgradeLevel();
    // The cost of the next step; only defined for levels 0 to entries - 1 (else 0, logged).
    int GetUpgradeScoreForCurrentLevel();
    int GetScoreToAddFromWave(int Waves) const { return Waves * iWaveToScore; }

    void ModifyUpgradePointsFromWaves(int NumWaves);
    // The three below run to their end without anybody awaiting them; failures are logged. They run
    // one after another, so a purchase and added points never work on the same stale total.
    void ModifyUpgradePoints(int ScoreToModify);
    void TryUpgradeLevel();
    void ApplyAllUpgrades();

private:
    static platform::PerWorld<platform::Ref<UpgradesManager>> _instance;

    platform::Task<void> GetUpgradePointsAsync();
    platform::Task<void> GetUpgradeLevelAsync();
    platform::Task<void> ModifyUpgradePointsAsync(int scoreToModify);
    platform::Task<void> TryUpgradeLevelAsync();
    platform::Task<void> ApplyAllUpgradesAsync();
    platform::Task<void> StartUp();
    template <class F>
    void Enqueue(F makeOperation);

    std::shared_ptr<SO_PlayerUpgradeTable> _playerUpgrades;
    platform::Task<void> lastOperation_;
    int pendingPoints_ = 0;  // earned while the stored total could not be loaded; added at the next reload
    bool purchasePending_ = false;
};
