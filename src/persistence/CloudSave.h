#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

#include "persistence/CloudConvert.h"
#include "persistence/CloudKeys.h"
#include "platform/async/Owned.h"
#include "platform/async/Task.h"
#include "platform/core/Component.h"
#include "platform/core/PerWorld.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/online/CloudValue.h"
#include "platform/online/OnlineServices.h"

class BuyingConsumables;

// What a cached field of CloudSave is worth: `Loaded` means it holds what the store held at the end of
// the last load (the reset value when the key was absent); `Failed` means the last load failed and the
// field's reset value says nothing about the store.
enum class CloudLoadState { NotLoaded, Loading, Loaded, Failed };

// The game's one client of the signed-in player's cloud key-value store, kept across scene loads. It
// caches the best wave, the upgrade points and level and the nickname for code that cannot wait,
// reloads each on request (awaited), and saves single values without making the caller wait.
class CloudSave : public platform::Component {
public:
    std::string text;  // debug transcript of GetLevel and RetrieveKeys
    std::string nickName;
    int maxWave = 0;  // counted from 0, shown plus 1
    int iUpgradePoints = 0;
    int iUpgradeLevel = 0;
    std::string sUpgradePointsKey = CloudKeys::UpgradePoints;
    std::string sUpgradeLevelKey = CloudKeys::UpgradeLevel;

    // Set by each loader: callers that must not act on an unknown value (a failed load) check these.
    CloudLoadState maxWaveState = CloudLoadState::NotLoaded;
    CloudLoadState upgradePointsState = CloudLoadState::NotLoaded;
    CloudLoadState upgradeLevelState = CloudLoadState::NotLoaded;
    CloudLoadState nickNameState = CloudLoadState::NotLoaded;
    // The best wave last loaded or saved in this run (0 when none was stored), none until then. It
    // outlives a failed load, which resets `maxWave`.
    std::optional<int> lastKnownMaxWave;

    // The device's instance, or nullptr; nothing is created on access.
    static CloudSave* Instance();

    void Awake() override;

    // Starts a force-save of key -> data and returns at once; a failure is logged.
    void SaveEntry(const std::string& key, const std::string& data);
    // Several keys in one save: they are stored together or not at all.
    void SaveEntries(const std::map<std::string, std::string>& entries);
    // The same, for a caller that must know whether the values were stored: a failed save fails the
    // task (and is not logged here).
    platform::Task<void> SaveEntriesAsync(const std::map<std::string, std::string>& entries);
    // The same with the value saved as itself (a boolean) rather than as text.
    template <class T>
    void SaveKey(const std::string& key, T data) {
        static_assert(std::is_same_v<T, bool> || std::is_convertible_v<T, std::string>,
                      "the store keeps booleans and text");
        SaveValue(key, platform::CloudValue(std::move(data)));
    }

    // Saves a new best wave ("MaxWave") and remembers it as known.
    void SaveMaxWave(int wave);

    // Loads the key and converts its text; an absent key logs a warning and gives T's default.
    // A failed request or a text that does not convert fails the task.
    template <class T>
    platform::Task<T> GetKey(const std::string& key) {
        return AsOwner([this, key] { return GetKeyAsync<T>(key); });
    }

    // Each resets its field at once, then reloads it; a failure reaches the awaiting caller and leaves
    // the reset value (0 or empty) in place.
    platform::Task<void> GetMaxWave();
    platform::Task<void> GetUpgradePoints();
    // GetUpgradePoints with more keys loaded in the same request: gives what the store held for the
    // keys that exist, so they are read together with the points.
    platform::Task<std::map<std::string, std::string>> GetUpgradePointsWith(std::set<std::string> alsoLoad);
    platform::Task<void> GetUpgradeLevel();
    platform::Task<void> GetLastNickName();

    // Restores the boost counts and supporter flags into the purchase tracker, then refreshes the
    // store card. Each key is read on its own: an absent key is a product never bought (0, or false
    // for a tier); a supporter flag already set is never taken back, and a count changed while the
    // loads were under way (a grant, a use) is newer than them and kept. A value that cannot be read
    // (a failed load, a text that does not convert) is logged and leaves its field as it was. Nobody
    // needs to await it; the task ends when the tracker holds the restored values, and fails (after
    // the rest was restored and the card refreshed) when some value could not be read, so a grant
    // that waits for it knows whether the counts are the store's.
    platform::Task<void> GetIAPs(BuyingConsumables& card);

    // Debug operations for buttons.
    void IncreaseLevel();
    void GetLevel();
    void SaveTest();
    void RetrieveKeys();

private:
    static platform::PerWorld<platform::Ref<CloudSave>> instance_;

    platform::OnlineServices& Services();
    void SaveValue(const std::string& key, platform::CloudValue value);
    platform::Task<void> SaveAsync(std::string key, platform::CloudValue value);
    platform::Task<void> SaveAllAsync(std::map<std::string, platform::CloudValue> entries);
    template <class T>
    platform::Task<std::map<std::string, std::string>> LoadField(std::string key, T& field,
                                                                 CloudLoadState& state,
                                                                 std::set<std::string> alsoLoad = {});
    platform::Task<void> LoadMaxWave();
    platform::Task<void> GetIAPsAsync(platform::Ref<BuyingConsumables> card);
    platform::Task<void> GetLevelAsync();
    platform::Task<void> RetrieveKeysAsync();

    template <class T>
    platform::Task<T> GetKeyAsync(std::string key) {
        std::set<std::string> keys{key};
        auto values = co_await Services().LoadAsync(std::move(keys));
        auto found = values.find(key);
        if (found == values.end()) {
            platform::Debug::LogWarning("CLOUDSAVE GETKEY VALUE " + key + " NOT FOUND");
            co_return T{};
        }
        co_return FromCloudText<T>(found->second);
    }

    // Awaited work runs as this component's own (platform::StartAsOwner), so that continuations that
    // touch this component are dropped if it goes away rather than run on a dead object.
    template <class F>
    auto AsOwner(F&& makeTask) -> decltype(makeTask()) {
        return platform::StartAsOwner(*this, std::forward<F>(makeTask));
    }
    template <class F>
    void RunDetached(F&& makeTask) {
        platform::FireAndForget(AsOwner(std::forward<F>(makeTask)));
    }

    int level = 0;
};
