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

// Waits for the operation before it, then runs the next one. The earlier one's failure is not this
// one's: whoever started it awaits it too (its caller, or FireAndForget, which logs it).
Task<void> After(Task<void> previous, std::function<Task<void>()> next) {
    if (previous.Valid()) {
        try {
            co_await previous;
        } catch (...) {
        }
    }
    co_await next();
}

std::string PendingNote(int pending) {
    return pending == 0 ? std::string() : "; " + std::to_string(pending) + " points wait for the next save";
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
    return world->CreateGameObject("PlayerUpgrades")->AddComponent<UpgradesManager>();
}

void UpgradesManager::Awake() {
    Ref<UpgradesManager>& registered = _instance.Get();
    if (registered && registered.Get() != this) {
        world().Destroy(&gameObject());
        return;
    }
    registered = this;
    if (!gameObject().ParentObject()) world().DontDestroyOnLoad(&gameObject());
}

void UpgradesManager::Start() {
    FireAndForget(Enqueue([this] { return StartUp(); }));
}

Task<void> UpgradesManager::StartUp() {
    co_await ReloadLevel();
    co_await ReloadPoints(false);
}

std::shared_ptr<SO_PlayerUpgradeTable> UpgradesManager::PlayerUpgrades() {
    if (!_playerUpgrades) {
        _playerUpgrades = world().GetResources().Load<SO_PlayerUpgradeTable>(SO_PlayerUpgradeTable::kResourcePath);
    }
    return _playerUpgrades;
}

int UpgradesManager::GetUpgradeScoreForCurrentLevel() {
    auto table = PlayerUpgrades();
    if (!table || currentUpgradeLevel < 0 || currentUpgradeLevel >= static_cast<int>(table->PlayerUpgrades.size())) {
        Debug::LogError("There is no next upgrade level to price at level " + std::to_string(currentUpgradeLevel) + ".");
        return 0;
    }
    return table->PlayerUpgrades[static_cast<size_t>(currentUpgradeLevel)].Cost;
}

// ---------------------------------------------------------------------------------------------
// The queue: every operation waits for the one before it

Task<void> UpgradesManager::Enqueue(std::function<Task<void>()> operation) {
    Task<void> previous = lastOperation_;
    lastOperation_ = StartAsOwner(*this, [&] { return After(std::move(previous), std::move(operation)); });
    return lastOperation_;
}

Task<void> UpgradesManager::GetUpgradePoints() {
    return Enqueue([this] { return ReloadPoints(false); });
}

Task<void> UpgradesManager::GetUpgradeLevel() {
    return Enqueue([this] { return ReloadLevel(); });
}

void UpgradesManager::ModifyUpgradePointsFromWaves(int NumWaves) { ModifyUpgradePoints(NumWaves * iWaveToScore); }

void UpgradesManager::ModifyUpgradePoints(int ScoreToModify) {
    FireAndForget(Enqueue([this, ScoreToModify] { return AddPoints(ScoreToModify); }));
}

void UpgradesManager::TryUpgradeLevel() {
    // A second press while a purchase waits for the store would pay for the same level twice.
    if (purchasePending_) return;
    purchasePending_ = true;
    FireAndForget(Enqueue([this] { return BuyNextLevel(); }));
}

void UpgradesManager::ApplyAllUpgrades() {
    FireAndForget(Enqueue([this] { return ReloadAndApply(); }));
}

void UpgradesManager::ApplyKnownUpgrades() {
    if (currentUpgradeLevel < 0) {
        Debug::LogWarning("The upgrade level is not known yet; the upgrades apply once it is loaded.");
        ApplyAllUpgrades();
        return;
    }
    try {
        RebuildModifiers();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    }
}

// ---------------------------------------------------------------------------------------------
// Operations, each run by the queue

Task<void> UpgradesManager::ReloadPoints(bool saveTotal) {
    CloudSave& store = Store();
    co_await store.GetUpgradePoints();
    // The store's total is the base; points earned but not stored yet go on top and with this save.
    store.iUpgradePoints += pendingPoints_;
    Task<bool> save = saveTotal || pendingPoints_ != 0 ? SaveTotal({}) : FromResult(true);
    onUpgradePointsUpdated.Raise(store.iUpgradePoints);
    co_await save;
}

Task<void> UpgradesManager::ReloadLevel() {
    CloudSave& store = Store();
    co_await store.GetUpgradeLevel();
    currentUpgradeLevel = store.iUpgradeLevel;
    onUpgradeLevelUpdated.Raise(currentUpgradeLevel);
}

Task<bool> UpgradesManager::SaveTotal(std::map<std::string, std::string> alongWith) {
    CloudSave& store = Store();
    const int carried = pendingPoints_;
    alongWith[store.sUpgradePointsKey] = std::to_string(store.iUpgradePoints);
    try {
        co_await store.SaveEntriesAsync(alongWith);
    } catch (const std::exception& e) {
        // The cache keeps the new total; the next reload takes the store's, plus what is still pending.
        Debug::LogError(std::string("The upgrade points could not be saved")
                            .append(PendingNote(pendingPoints_))
                            .append(": ")
                            .append(e.what()));
        co_return false;
    }
    pendingPoints_ -= carried;
    co_return true;
}

Task<void> UpgradesManager::AddPoints(int scoreToModify) {
    // Pending until a save carries them: a failed load or save loses none of them.
    pendingPoints_ += scoreToModify;
    try {
        co_await ReloadPoints(true);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("The upgrade points could not be loaded; ")
                            .append(std::to_string(pendingPoints_))
                            .append(" points wait for the next load: ")
                            .append(e.what()));
    }
}

Task<void> UpgradesManager::BuyNextLevel() {
    // However this ends (done, refused, failed or dropped with its component), the next press may buy.
    struct PurchaseDone {
        Ref<UpgradesManager> manager;
        ~PurchaseDone() {
            if (manager) manager->purchasePending_ = false;
        }
    } done{Ref<UpgradesManager>(this)};
    CloudSave& store = Store();
    co_await ReloadPoints(false);
    co_await ReloadLevel();
    auto table = PlayerUpgrades();
    if (!table) throw std::runtime_error("The upgrade table \"Upgrades/PlayerUpgradesData\" is missing.");
    // A level outside the table counts as the top level.
    if (currentUpgradeLevel < 0 || currentUpgradeLevel >= static_cast<int>(table->PlayerUpgrades.size())) co_return;
    const int cost = GetUpgradeScoreForCurrentLevel();
    if (store.iUpgradePoints <= cost) co_return;  // points equal to the cost are not enough
    store.iUpgradePoints -= cost;
    store.iUpgradeLevel += 1;
    // One save of both keys: a failed save cannot take the points without giving the level.
    Task<bool> save = SaveTotal({{store.sUpgradeLevelKey, std::to_string(store.iUpgradeLevel)}});
    onUpgradePointsUpdated.Raise(store.iUpgradePoints);
    currentUpgradeLevel = store.iUpgradeLevel;
    onUpgradeLevelUpdated.Raise(currentUpgradeLevel);
    co_await save;
}

Task<void> UpgradesManager::ReloadAndApply() {
    co_await ReloadLevel();
    RebuildModifiers();
}

void UpgradesManager::RebuildModifiers() {
    auto table = PlayerUpgrades();
    if (!table) throw std::runtime_error("The upgrade table \"Upgrades/PlayerUpgradesData\" is missing.");
    PlayerStatsMap& stats = SO_PlayerStats::Instance().PlayerStats();
    for (auto& stat : stats.Values()) {
        if (stat) stat->RemoveAllStats();
    }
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
