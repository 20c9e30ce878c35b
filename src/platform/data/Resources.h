#pragma once

#include <concepts>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"

namespace platform {

// The game's resources folder as configured by the build; a World uses it unless told otherwise.
std::filesystem::path DefaultResourcesRoot();

// A data asset type: its files say {"type": T::kResourceType, ...fields}, and FromJson builds one from
// the whole object. FromJson may answer nullopt (after logging what is wrong) or throw a JSON exception
// from a failed field read; both are reported as a failed load of the file.
template <class T>
concept ResourceRecord = requires(const nlohmann::json& json, Log& log) {
    { T::kResourceType } -> std::convertible_to<std::string_view>;
    { T::FromJson(json, log) } -> std::same_as<std::optional<T>>;
};

// Data assets of one device, read by path from JSON files under a root folder: "Stats/PlayerStats" is
// root/Stats/PlayerStats.json. A typed load is cached, so every load of a path answers the same object
// for as long as this instance lives, the way the game expects one asset object per device. Paths
// leading out of the root are refused.
class Resources {
public:
    Resources(std::filesystem::path root, Log& log);
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    const std::filesystem::path& Root() const { return root_; }

    // The record at `path`, or nullptr (with an error entry naming the path) when the file is missing,
    // is not JSON, has another "type", or FromJson refuses it.
    template <ResourceRecord T>
    std::shared_ptr<T> Load(const std::string& path);

    // Every record of type T in `folder` and its sub-folders ("" is the root), in path order. Files of
    // other types are skipped; broken files are logged and skipped.
    template <ResourceRecord T>
    std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder);

    // The parsed file at `path`, uncached and whatever its content, or nullopt with an error entry.
    std::optional<nlohmann::json> LoadJson(const std::string& path);

private:
    // The canonical form of a relative asset path ("A/./B" is "A/B"), or nullopt after logging a refusal.
    std::optional<std::string> Key(const std::string& path, bool allowRoot);
    // Reads and parses the file of a key; logs and answers nullopt when that fails.
    std::optional<nlohmann::json> Read(const std::string& key);
    // Keys of the files under a folder key, sorted; nullopt (logged) when the folder can't be listed.
    std::optional<std::vector<std::string>> List(const std::string& folderKey);
    // Whether the file's "type" is `expected`; mismatches are logged when `logMismatch`.
    bool HasType(const std::string& key, const nlohmann::json& json, std::string_view expected, bool logMismatch);
    void LogRecordFailure(const std::string& key, std::string_view type, const std::string& reason);

    template <ResourceRecord T>
    std::shared_ptr<T> Cached(const std::string& key) const;
    template <ResourceRecord T>
    std::shared_ptr<T> Build(const std::string& key, const nlohmann::json& json);

    std::filesystem::path root_;
    Log& log_;
    std::map<std::pair<std::string, std::type_index>, std::shared_ptr<void>> cache_;
};

template <ResourceRecord T>
std::shared_ptr<T> Resources::Cached(const std::string& key) const {
    auto it = cache_.find({key, std::type_index(typeid(T))});
    return it == cache_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
}

template <ResourceRecord T>
std::shared_ptr<T> Resources::Build(const std::string& key, const nlohmann::json& json) {
    std::optional<T> record;
    try {
        record = T::FromJson(json, log_);
    } catch (const nlohmann::json::exception& e) {
        LogRecordFailure(key, T::kResourceType, e.what());
        return nullptr;
    }
    if (!record) {
        LogRecordFailure(key, T::kResourceType, "its fields were refused");
        return nullptr;
    }
    auto object = std::make_shared<T>(std::move(*record));
    cache_.emplace(std::make_pair(key, std::type_index(typeid(T))), object);
    return object;
}

template <ResourceRecord T>
std::shared_ptr<T> Resources::Load(const std::string& path) {
    const std::optional<std::string> key = Key(path, false);
    if (!key) return nullptr;
    if (auto cached = Cached<T>(*key)) return cached;
    const std::optional<nlohmann::json> json = Read(*key);
    if (!json || !HasType(*key, *json, T::kResourceType, true)) return nullptr;
    return Build<T>(*key, *json);
}

template <ResourceRecord T>
std::vector<std::shared_ptr<T>> Resources::LoadAll(const std::string& folder) {
    std::vector<std::shared_ptr<T>> records;
    const std::optional<std::string> folderKey = Key(folder, true);
    if (!folderKey) return records;
    const std::optional<std::vector<std::string>> keys = List(*folderKey);
    if (!keys) return records;
    for (const std::string& key : *keys) {
        if (auto cached = Cached<T>(key)) {
            records.push_back(std::move(cached));
            continue;
        }
        const std::optional<nlohmann::json> json = Read(key);
        if (!json || !HasType(key, *json, T::kResourceType, false)) continue;
        if (auto built = Build<T>(key, *json)) records.push_back(std::move(built));
    }
    return records;
}

}  // namespace platform
