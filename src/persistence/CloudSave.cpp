/*
 * Runs the game's cloud loads and saves as tasks owned by one component that survives scene
 * changes. Saves of game values meet in SaveAllAsync, while the cached fields are refilled by
 * LoadField, which also keeps their load state. GetIAPsAsync works differently: it merges five
 * separate loads into the purchase tracker and caches nothing here. Work that nobody awaits goes
 * through RunDetached or FireAndForget. Instance gives nothing until an Awake has published the
 * component.
 */
#include "persistence/CloudSave.h"

#include <iterator>
#include <map>
#include <optional>

#include "identity/store/BuyingConsumables.h"
#include "identity/store/IAPsTracker.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

platform::PerWorld<platform::Ref<CloudSave>> CloudSave::instance_;

CloudSave* CloudSave::Instance() { return instance_.Get().Get(); }

void CloudSave::Awake() {
    platform::Ref<CloudSave>& instance = instance_.Get();
    // A second CloudSave, for instance from a scene that is loaded again, destroys its whole game
    // object and returns before registering anything, so the first one keeps its cached values.
    if (instance && instance.Get() != this) {
        world().Destroy(&gameObject());
        return;
    }
    instance.Reset(this);
    world().DontDestroyOnLoad(&gameObject());
    // A best wave kept on a device while offline must not lower a better one reached elsewhere.
    Services().MarkKeyAsBest("MaxWave");
    RegisterMethod("IncreaseLevel", &CloudSave::IncreaseLevel);
    RegisterMethod("GetLevel", &CloudSave::GetLevel);
    RegisterMethod("SaveTest", &CloudSave::SaveTest);
    RegisterMethod("RetrieveKeys", &CloudSave::RetrieveKeys);
}

platform::OnlineServices& CloudSave::Services() { return world().GetService<platform::OnlineServices>(); }

// ---------------------------------------------------------------------------------------------
// Saving

void CloudSave::SaveEntry(const std::string& key, const std::string& data) {
    SaveValue(key, platform::CloudValue(data));
}

void CloudSave::SaveValue(const std::string& key, platform::CloudValue value) {
    // The captures by reference only have to last until the lambda has been called; SaveAsync
    // takes its parameters by value, so the suspended coroutine holds its own key and value.
    RunDetached([&] { return SaveAsync(key, std::move(value)); });
}

platform::Task<void> CloudSave::SaveAsync(std::string key, platform::CloudValue value) {
    std::map<std::string, platform::CloudValue> entries;
    entries.emplace(std::move(key), std::move(value));
    co_await SaveAllAsync(std::move(entries));
}

void CloudSave::SaveEntries(const std::map<std::string, std::string>& entries) {
    platform::FireAndForget(SaveEntriesAsync(entries));
}

platform::Task<void> CloudSave::SaveEntriesAsync(const std::map<std::string, std::string>& entries) {
    std::map<std::string, platform::CloudValue> values;
    // This function is no coroutine: the caller's map is copied in full before the task is
    // returned, so it need not outlive the call.
    for (const auto& [key, text] : entries) values.emplace(key, platform::CloudValue(text));
    return AsOwner([&] { return SaveAllAsync(std::move(values)); });
}

platform::Task<void> CloudSave::SaveAllAsync(std::map<std::string, platform::CloudValue> entries) {
    co_await Services().ForceSaveAsync(std::move(entries));
}

// ---------------------------------------------------------------------------------------------
// Loaders

template <class T>
platform::Task<std::map<std::string, std::string>> CloudSave::LoadField(std::string key, T& field,
                                                                        CloudLoadState& state,
                                                                        std::set<std::string> alsoLoad) {
    // Reset before the first suspension, so code that reads the field during the load sees T's
    // default together with Loading, not an old value that looks current.
    field = T{};
    state = CloudLoadState::Loading;
    bool found = false;
    std::map<std::string, std::string> values;
    try {
        std::set<std::string> keys = std::move(alsoLoad);
        keys.insert(key);
        values = co_await Services().LoadAsync(std::move(keys));
        // An absent key is no failure: the field keeps its default and the state still becomes
        // Loaded.
        if (auto it = values.find(key); it != values.end()) {
            field = FromCloudText<T>(it->second);
            found = true;
        }
    } catch (...) {
        // Reached by a failed request and also by text that does not convert, such as "12x" for an
        // int. The conversion throws before the assignment, so the field still holds its default.
        state = CloudLoadState::Failed;
        throw;
    }
    state = CloudLoadState::Loaded;
    // The message can name the nickname because GetLastNickName is the one caller with a string
    // field; another string field would be logged under the same words.
    if constexpr (std::is_same_v<T, std::string>) {
        if (found) platform::Debug::Log("Nickname retrieved: " + field);
    }
    co_return values;
}

platform::Task<void> CloudSave::GetMaxWave() {
    return AsOwner([this] { return LoadMaxWave(); });
}

platform::Task<void> CloudSave::LoadMaxWave() {
    co_await LoadField<int>(CloudKeys::MaxWave, maxWave, maxWaveState);
    // A failed load throws out of the await above, so the last known value is replaced only after
    // a successful load, which includes the 0 of an absent key.
    lastKnownMaxWave = maxWave;
}

void CloudSave::SaveMaxWave(int wave) {
    SaveEntry(CloudKeys::MaxWave, std::to_string(wave));
    // Set without waiting for the save to finish. `maxWave` is not touched, so the two can differ
    // until the next load.
    lastKnownMaxWave = wave;
}

platform::Task<void> CloudSave::GetUpgradePoints() {
    // The loaded map is dropped because the result reaches callers through `iUpgradePoints` and
    // its state.
    return AsOwner([this] { return platform::Discard(GetUpgradePointsWith({})); });
}

platform::Task<std::map<std::string, std::string>> CloudSave::GetUpgradePointsWith(
    std::set<std::string> alsoLoad) {
    return AsOwner([&] {
        return LoadField<int>(sUpgradePointsKey, iUpgradePoints, upgradePointsState, std::move(alsoLoad));
    });
}

platform::Task<void> CloudSave::GetUpgradeLevel() {
    return AsOwner([this] {
        return platform::Discard(LoadField<int>(sUpgradeLevelKey, iUpgradeLevel, upgradeLevelState));
    });
}

platform::Task<void> CloudSave::GetLastNickName() {
    return AsOwner([this] {
        return platform::Discard(LoadField<std::string>(CloudKeys::NickName, nickName, nickNameState));
    });
}

// ---------------------------------------------------------------------------------------------
// Purchases

platform::Task<void> CloudSave::GetIAPs(BuyingConsumables& card) {
    // Held as a Ref because the card may be destroyed while the loads are under way; it is looked
    // up again before the refresh.
    platform::Ref<BuyingConsumables> target(&card);
    return AsOwner([this, target] { return GetIAPsAsync(target); });
}

platform::Task<void> CloudSave::GetIAPsAsync(platform::Ref<BuyingConsumables> card) {
    // The order matters: indices 0 and 1 are counts and 2 to 4 are tiers, matching the `counts`
    // and `tiers` arrays below. A new key must keep this split and the `i < 2` test in step.
    static constexpr const char* kKeys[] = {CloudKeys::Boost1, CloudKeys::Boost2, CloudKeys::SupportProject1,
                                            CloudKeys::SupportProject2, CloudKeys::SupportProject3};
    // What the tracker held when the loads left: a count changed while they are under way (a grant
    // onto the stored count, a boost used) is newer than what they bring, and is kept.
    int32_t countsBefore[2] = {0, 0};
    if (IAPsTracker* before = IAPsTracker::instance.Get().Get()) {
        countsBefore[0] = before->boost1amount;
        countsBefore[1] = before->boost2amount;
    }
    // All five loads leave at once; each value is read from its own load's result.
    std::vector<platform::Task<std::map<std::string, std::string>>> loads;
    for (const char* key : kKeys) {
        std::set<std::string> one{key};
        loads.push_back(Services().LoadAsync(std::move(one)));
    }
    std::vector<std::optional<std::map<std::string, std::string>>> results;
    std::exception_ptr firstFailure;
    auto fail = [&](const std::string& message, std::exception_ptr error) {
        platform::Debug::LogError("An error occurred during IAP data retrieval: " + message);
        // Each failure is logged, but only the first is kept to fail the task at the end.
        if (!firstFailure) firstFailure = std::move(error);
    };
    for (auto& load : loads) {
        try {
            results.emplace_back(co_await load);
        } catch (const std::exception& error) {
            // The empty entry holds the failed load's place, so that `results[i]` still belongs to
            // `kKeys[i]`.
            results.emplace_back();
            fail(error.what(), std::current_exception());
        }
    }
    // Looked up afresh, since the tracker may have appeared or gone during the awaits.
    IAPsTracker* tracker = IAPsTracker::instance.Get().Get();
    if (!tracker) {
        const std::runtime_error missing("there is no purchase tracker");
        fail(missing.what(), std::make_exception_ptr(missing));
        // Without a tracker there is nowhere to restore to, so the task ends here without
        // refreshing the card. If a load had already failed, its error is the one thrown.
        std::rethrow_exception(firstFailure);
    }
    // These pointers into the tracker are usable because nothing below suspends; an await added
    // after this point could leave them dangling.
    int32_t* const counts[] = {&tracker->boost1amount, &tracker->boost2amount};
    bool* const tiers[] = {&tracker->subscriptionBronze, &tracker->subscriptionSilver, &tracker->subscriptionGold};
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        if (!results[i]) continue;  // its load failed: the field keeps what it held
        auto found = results[i]->find(kKeys[i]);
        try {
            if (i < 2) {
                const int32_t stored = found == results[i]->end() ? 0 : ParseDecimalInt(found->second);
                // With 3 before the loads and 5 stored, a count still at 3 becomes 5, but one
                // lowered to 2 by a use in the meantime stays 2. The text is parsed first, so a
                // damaged value is reported even when the count would have been kept.
                if (*counts[i] == countsBefore[i]) *counts[i] = stored;
            } else if (found != results[i]->end()) {
                // Tiers only go from false to true: a purchase of this run is not taken back.
                *tiers[i - 2] = *tiers[i - 2] || ParseBool(found->second);
            }
        } catch (const std::exception& error) {
            fail(std::string(kKeys[i]) + ": " + error.what(), std::current_exception());
        }
    }
    if (BuyingConsumables* target = card.Get()) target->UpdateUI();
    if (firstFailure) std::rethrow_exception(firstFailure);
}

// ---------------------------------------------------------------------------------------------
// Debug operations

void CloudSave::IncreaseLevel() {
    // Counts on from the value in memory: after GetLevel has read 7 this saves 8, and before any
    // load the first call saves 1.
    level += 1;
    SaveEntry(CloudKeys::Level, std::to_string(level));
}

void CloudSave::GetLevel() {
    RunDetached([this] { return GetLevelAsync(); });
}

platform::Task<void> CloudSave::GetLevelAsync() {
    std::set<std::string> keys{CloudKeys::Level};
    auto values = co_await Services().LoadAsync(std::move(keys));
    auto found = values.find(CloudKeys::Level);
    // Unlike in LoadField, an absent key is an error here, and `level` and the transcript stay as
    // they were.
    if (found == values.end()) throw KeyNotFoundException(CloudKeys::Level);
    // Appended before the conversion, so the transcript shows the raw text even when parsing it
    // throws and `level` is left unchanged.
    text += "\nLevel cloud: " + found->second;
    level = ParseDecimalInt(found->second);
}

void CloudSave::SaveTest() {
    RunDetached([this] {
        std::map<std::string, platform::CloudValue> entries;
        entries.emplace(CloudKeys::MyKey, platform::CloudValue("Data saved"));
        return Services().ForceSaveAsync(std::move(entries));
    });
}

void CloudSave::RetrieveKeys() {
    RunDetached([this] { return RetrieveKeysAsync(); });
}

platform::Task<void> CloudSave::RetrieveKeysAsync() {
    auto keys = co_await Services().ListAllKeysAsync();
    for (size_t i = 0; i < keys.size(); ++i) {
        platform::Debug::Log(keys[i]);
        // Indices count from 0, and the lines are added to the existing transcript, so repeated
        // calls lengthen it.
        text += "\nKEY[" + std::to_string(i) + "]: " + keys[i];
    }
}
