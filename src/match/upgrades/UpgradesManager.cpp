/*
 * Loads, spends and adds upgrade points and levels held in the cloud store, and turns the level
 * into stat modifiers. Adding points, buying a level and applying upgrades go through Enqueue,
 * which chains each operation behind `lastOperation_`; the plain reloads do not wait in that
 * chain. Each operation reloads what it needs from the store first, then changes it, saves it and
 * raises the events. Points still to be added wait in `pendingPoints_` until a reload succeeds.
 */
#include "match/upgrades/UpgradesManager.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "persistence/CloudSave.h"
#include "platform/async/Owned.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"

using namespace platform;

PerWorld<Ref<UpgradesManager>> UpgradesManager::_instance;

namespace {

CloudSave& Store() {
    CloudSave* store = CloudSave::Instance();
    if (!store) throw std::runtime_error("The cloud store client is missing; the upgrade step is skipped.");
    return *store;
}

// Awaits the previous operation (its failure was logged where it ran) before starting the next one.
Task<void> After(Task<void> previous, std::function<Task<void>()> next) {
    // The first operation has no predecessor, and a failed one must not stop those queued behind
    // it. Both parameters are taken by value because the coroutine outlives the call that made it.
    if (previous.Valid()) {
        try {
            co_await previous;
        } catch (...) {
        }
    }
    co_await next();
}

}  // namespace

UpgradesManager* UpgradesManager::Instance() {
    Ref<UpgradesManager>& registered = _instance.Get();
    if (registered) return registered.Get();
    World* world = World::Current();
    if (!world) return nullptr;
    if (UpgradesManager* live = world->FindObjectOfType<UpgradesManager>()) {
        registered = live;
        return live;
    }
    // This path does not set the registration itself; Awake does.
    return world->CreateGameObject("PlayerUpgrades")->AddComponent<UpgradesManager>();
}

void UpgradesManager::Awake() {
    Ref<UpgradesManager>& registered = _instance.Get();
    if (registered && registered.Get() != this) {
        world().Destroy(&gameObject());
        return;
    }
    registered = this;
    // Only a root object is marked to survive scene loads.
    if (!gameObject().ParentObject()) world().DontDestroyOnLoad(&gameObject());
}

void UpgradesManager::Start() { FireAndForget(StartAsOwner(*this, [this] { return StartUp(); })); }

Task<void> UpgradesManager::StartUp() {
    // If the level load throws, the points are not loaded here.
    co_await GetUpgradeLevelAsync();
    co_await GetUpgradePointsAsync();
}

std::shared_ptr<SO_PlayerUpgradeTable> UpgradesManager::PlayerUpgrades() {
    if (!_playerUpgrades) {
        _playerUpgrades = world().GetResources().Load<SO_PlayerUpgradeTable>(SO_PlayerUpgradeTable::kResourcePath);
    }
    return _playerUpgrades;
}

Task<void> UpgradesManager::GetUpgradePoints() {
    return StartAsOwner(*this, [this] { return GetUpgradePointsAsync(); });
}

Task<void> UpgradesManager::GetUpgradeLevel() {
    return StartAsOwner(*this, [this] { return GetUpgradeLevelAsync(); });
}

Task<void> UpgradesManager::GetUpgradePointsAsync() {
    CloudSave& store = Store();
    co_await store.GetUpgradePoints();
    // Reached only after a successful load, so the pending points are added to the stored total
    // and not to a stale one. The exchange sets them to zero in the same step, so the next reload
    // cannot add them again.
    if (pendingPoints_ != 0) {
        // Points a match earned while the total could not be loaded are not lost: they go on now.
        store.iUpgradePoints += std::exchange(pendingPoints_, 0);
        store.SaveEntry(store.sUpgradePointsKey, std::to_string(store.iUpgradePoints));
    }
    onUpgradePointsUpdated.Raise(store.iUpgradePoints);
}

Task<void> UpgradesManager::GetUpgradeLevelAsync() {
    CloudSave& store = Store();
    co_await store.GetUpgradeLevel();
    currentUpgradeLevel = store.iUpgradeLevel;
    onUpgradeLevelUpdated.Raise(currentUpgradeLevel);
}

int UpgradesManager::GetUpgradeScoreForCurrentLevel() {
    auto table = PlayerUpgrades();
    // The level is also -1 before the first load, and that ends here too. With 5 entries, levels 0
    // to 4 have a price.
    if (!table || currentUpgradeLevel < 0 || currentUpgradeLevel >= static_cast<int>(table->PlayerUpgrades.size())) {
        Debug::LogError("There is no next upgrade level to price at level " + std::to_string(currentUpgradeLevel) + ".");
        return 0;
    }
    return table->PlayerUpgrades[static_cast<size_t>(currentUpgradeLevel)].Cost;
}

template <class F>
void UpgradesManager::Enqueue(F makeOperation) {
    // The current `lastOperation_` is copied into the new chain before the assignment replaces it.
    // The lambda captures by reference, so it has to run before StartAsOwner returns.
    lastOperation_ = StartAsOwner(*this, [&] { return After(lastOperation_, makeOperation); });
    FireAndForget(lastOperation_);
}

void UpgradesManager::ModifyUpgradePointsFromWaves(int NumWaves) { ModifyUpgradePoints(NumWaves * iWaveToScore); }

void UpgradesManager::ModifyUpgradePoints(int ScoreToModify) {
    Enqueue([this, ScoreToModify] { return ModifyUpgradePointsAsync(ScoreToModify); });
}

void UpgradesManager::TryUpgradeLevel() {
    // A second press while a purchase waits for the store would pay for the same level twice.
    if (purchasePending_) return;
    // Set before queueing, so the time spent behind other operations is covered as well.
    purchasePending_ = true;
    Enqueue([this] { return TryUpgradeLevelAsync(); });
}

void UpgradesManager::ApplyAllUpgrades() {
    Enqueue([this] { return ApplyAllUpgradesAsync(); });
}

Task<void> UpgradesManager::ModifyUpgradePointsAsync(int scoreToModify) {
    // The stored total is the base, whoever wrote it; the reload adds the points and saves them.
    pendingPoints_ += scoreToModify;
    try {
        co_await GetUpgradePointsAsync();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("The upgrade points could not be loaded; ")
                            .append(std::to_string(pendingPoints_))
                            .append(" points wait for the next load: ")
                            .append(e.what()));
    }
}

Task<void> UpgradesManager::TryUpgradeLevelAsync() {
    // However this ends (done, refused, failed or dropped with its component), the next press may buy.
    struct PurchaseDone {
        Ref<UpgradesManager> manager;
        ~PurchaseDone() {
            if (manager) manager->purchasePending_ = false;
        }
    } done{Ref<UpgradesManager>(this)};
    // Store can throw, so `done` is declared first and clears the pending flag on that path too.
    CloudSave& store = Store();
    // This reload also adds pending points, which can then pay for the level.
    co_await GetUpgradePointsAsync();
    co_await GetUpgradeLevelAsync();
    auto table = PlayerUpgrades();
    if (!table) throw std::runtime_error("The upgrade table \"Upgrades/PlayerUpgradesData\" is missing.");
    // A level outside the table counts as the top level.
    if (currentUpgradeLevel < 0 || currentUpgradeLevel >= static_cast<int>(table->PlayerUpgrades.size())) co_return;
    const int cost = GetUpgradeScoreForCurrentLevel();
    // At a cost of 500, 500 points are refused and 501 buy the level and leave 1.
    if (store.iUpgradePoints <= cost) co_return;  // points equal to the cost are not enough
    store.iUpgradePoints -= cost;
    store.iUpgradeLevel += 1;
    // One save of both keys: a failed save cannot take the points without giving the level.
    store.SaveEntries({{store.sUpgradePointsKey, std::to_string(store.iUpgradePoints)},
                       {store.sUpgradeLevelKey, std::to_string(store.iUpgradeLevel)}});
    // Listeners to the points event still see the old `currentUpgradeLevel`, which changes on the
    // next line.
    onUpgradePointsUpdated.Raise(store.iUpgradePoints);
    currentUpgradeLevel = store.iUpgradeLevel;
    onUpgradeLevelUpdated.Raise(currentUpgradeLevel);
}

Task<void> UpgradesManager::ApplyAllUpgradesAsync() {
    co_await GetUpgradeLevelAsync();
    auto table = PlayerUpgrades();
    if (!table) throw std::runtime_error("The upgrade table \"Upgrades/PlayerUpgradesData\" is missing.");
    // The level and the table are obtained first, so a failure in either leaves the present
    // modifiers in place.
    PlayerStatsMap& stats = SO_PlayerStats::Instance().PlayerStats();
    // Clearing first makes the rebuild repeatable; otherwise a second run would stack the same
    // modifiers again.
    for (auto& stat : stats.Values()) {
        if (stat) stat->RemoveAllStats();
    }
    // Level 3 applies entries 0 to 2. A level beyond the table applies every entry, and a negative
    // one applies none.
    const int levels = std::min(currentUpgradeLevel, static_cast<int>(table->PlayerUpgrades.size()));
    for (int i = 0; i < levels; ++i) {
        for (const SO_StatModifier& m : table->PlayerUpgrades[static_cast<size_t>(i)].ModifiersToAdd) {
            std::shared_ptr<Stat<float>> stat;
            if (stats.TryGetValue(m.StatToModify, stat) && stat) {
                stat->AddStatModifier(static_cast<float>(m.ValueToApply), this, m.OperationToApply);
            }
        }
    }
}
