#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Log;

// The secret by which a device signs in to its anonymous player, in one file of the persistent-data
// folder (mode 0600). Its first line is the secret; the second, a JSON list of the environments whose
// store has accepted it, so that only an accepted secret that the store does not know means lost
// data. Neither the secret nor the file's content is ever written to the log.
class DeviceCredential {
public:
    // Files written before the list existed hold the secret alone; the game used one environment.
    static constexpr const char* kEnvironmentOfOldFiles = "production";

    struct Loaded {
        std::string secret;
        std::vector<std::string> acceptedIn;  // environments whose store signed this device in
        bool AcceptedIn(const std::string& environment) const;
    };

    explicit DeviceCredential(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& File() const { return file_; }
    bool Exists() const;
    // Reads the secret, or makes a new one and keeps it before any store sees it, so a crash in
    // between cannot leave an account nobody can reach. Throws OnlineServicesException (and logs)
    // when the file cannot be read, is damaged or cannot be written.
    Loaded LoadOrCreate(Log& log);
    // Notes that the environment's store has accepted the secret.
    void Confirm(const Loaded& loaded, const std::string& environment, Log& log);
    // Renames the file aside ("<name>.missing-<unix time>"); the new name, or nothing when it failed.
    std::optional<std::filesystem::path> KeepAside(Log& log);
    void Remove(Log& log);

private:
    std::filesystem::path file_;
};

}  // namespace platform
