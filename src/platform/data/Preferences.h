#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"

namespace platform {

// The device's key-value preferences (strings, ints and floats), kept as one JSON object in a file of
// the World's persistent-data folder. Every change is written to disk at once, atomically and readable
// by the owner only, so nothing is lost when the app is killed. Values may hold sign-in tokens: they are
// never logged, only keys and file names are.
class Preferences {
public:
    static constexpr const char* kFileName = "Preferences.json";

    // Loads the file. A missing file is an empty set; a file that can't be read or parsed is renamed
    // aside (file + ".corrupt", then ".corrupt.1", ...) with an error entry, and the set starts empty.
    Preferences(std::filesystem::path file, Log& log);
    // Makes a last attempt to store changes that an earlier write could not.
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    bool HasKey(const std::string& key) const;
    // A key of another type answers the default, like a missing one.
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;

    // Text must be valid UTF-8 and floats finite; anything else is refused with an error entry.
    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the set now; false (with an error entry) if it could not. Changes are kept in memory after
    // a failed write and go out with the next successful one.
    bool Save();

    const std::filesystem::path& File() const { return file_; }

private:
    void Load();
    // Renames the unusable file aside; answers the new name, or empty after failing (logged).
    std::filesystem::path KeepAside();
    void Store(const std::string& key, nlohmann::json value);

    std::filesystem::path file_;
    Log& log_;
    nlohmann::json values_ = nlohmann::json::object();
    bool dirty_ = false;
    // False when an unusable file could not be moved aside: writing would destroy it.
    bool writable_ = true;
};

}  // namespace platform
