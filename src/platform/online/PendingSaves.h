#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Log;

// Saves that the online service has not acknowledged, in the order they were issued, kept in a file
// of the device (mode 0600) so that neither a lost connection nor the end of the run loses them. A
// folder that cannot be written keeps them for the run only, with an error in the log.
class PendingSaves {
public:
    struct Entry {
        std::string key;
        std::string text;
        // The player's store revision the value was made against; none in files of earlier versions,
        // whose saves go out as they are.
        std::optional<int64_t> base;
        bool best = false;  // the value is a best: the larger number wins
    };
    struct Save {
        std::string playerId;
        std::vector<Entry> entries;
    };

    // Reads what an earlier run left. A damaged file is set aside (".damaged") and logged.
    PendingSaves(std::filesystem::path file, Log& log);

    void Add(Save save);
    // The oldest save of the player, or nullptr.
    const Save* FirstFor(const std::string& playerId) const;
    void RemoveFirstFor(const std::string& playerId);
    // The player's kept values of these keys were made after a save the service wrote at `revision`
    // (an earlier kept one), so that is what they were made against.
    void Rebase(const std::string& playerId, const std::set<std::string>& keys, int64_t revision);
    bool HasFor(const std::string& playerId) const { return FirstFor(playerId) != nullptr; }
    size_t Count() const { return saves_.size(); }

private:
    void Read();
    void Write();

    std::filesystem::path file_;
    Log& log_;
    std::deque<Save> saves_;
};

}  // namespace platform
