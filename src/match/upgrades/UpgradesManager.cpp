#include "match/upgrades/UpgradesManager.h"

#include <climits>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "persistence/CloudSave.h"
#include "platform/async/Owned.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/online/OnlineServices.h"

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

std::string PendingNote(int pending) {
    return pending == 0 ? std::string() : "; " + std::to_string(pending) + " points wait for the next save";
}

int AddedPoints(int total, int added) {
    const int64_t sum = static_cast<int64_t>(total) + added;
    if (sum > INT_MAX || sum < INT_MIN) {
        throw std::runtime_error("The upgrade points cannot reach " + std::to_string(sum) + "; " +
                                 std::to_string(added) + " points wait as they are.");
    }
    return static_cast<int>(sum);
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
    // The level is also -1 before the first load, and that ends here too. With 5 entries, levels 0
    // to 4 have a price.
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

PendingUpgradePoints& UpgradesManager::Pending() {
    if (!pending_) pending_.emplace(world().Prefs());
    return *pending_;
}

int UpgradesManager::PendingPoints() { return Pending().PointsFor(PlayerId()); }

std::string UpgradesManager::PlayerId() { return world().GetService<OnlineServices>().PlayerId(); }

Task<void> UpgradesManager::ReloadPoints(bool saveTotal) {
    CloudSave& store = Store();
    std::set<std::string> batchIds{PendingUpgradePoints::kCloudKey};
    const auto loaded = co_await store.GetUpgradePointsWith(std::move(batchIds));
    // A batch whose id is stored with the total is in it: its save went through, whatever its answer.
    storedBatchIds_ = PendingUpgradePoints::StoredIds(loaded);
    Pending().Drop(storedBatchIds_);
    // The store's total is the base; points earned but not stored yet go on top and with this save.
    const int waiting = PendingPoints();
    store.iUpgradePoints = AddedPoints(store.iUpgradePoints, waiting);
    Task<bool> save = saveTotal || waiting != 0 ? SaveTotal({}) : FromResult(true);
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
    // The total holds every batch still waiting (the reload before added them): their ids go with it.
    const std::vector<PendingUpgradePoints::Batch> carried = Pending().WaitingFor(PlayerId());
    std::vector<std::string> storedIds = storedBatchIds_;
    alongWith[store.sUpgradePointsKey] = std::to_string(store.iUpgradePoints);
    if (!carried.empty()) {
        storedIds = PendingUpgradePoints::StoredIdsWith(std::move(storedIds), carried);
        alongWith[PendingUpgradePoints::kCloudKey] = PendingUpgradePoints::StoredIdsText(storedIds);
    }
    try {
        co_await store.SaveEntriesAsync(alongWith);
    } catch (const std::exception& e) {
        // The cache keeps the new total; the next reload takes the store's, plus what is still pending.
        Debug::LogError(std::string("The upgrade points could not be saved")
                            .append(PendingNote(PendingPoints()))
                            .append(": ")
                            .append(e.what()));
        co_return false;
    }
    storedBatchIds_ = std::move(storedIds);
    Pending().Drop(storedBatchIds_);
    co_return true;
}

Task<void> UpgradesManager::AddPoints(int scoreToModify) {
    // On the device before anything is sent, until a save carries them: neither a failed load or
    // save nor a stop of the game loses them.
    if (scoreToModify != 0) Pending().Add(PlayerId(), scoreToModify);
    try {
        co_await ReloadPoints(true);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("The upgrade points could not be loaded; ")
                            .append(std::to_string(PendingPoints()))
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
    // Only the upgrades' own modifiers are replaced: an apply that ends late, in a match, keeps the
    // shield or any other modifier that was taken or paid for meanwhile.
    for (auto& stat : stats.Values()) {
        if (stat) stat->RemoveAllStatModifiersWithContext(this);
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
