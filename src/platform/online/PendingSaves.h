#pragma once

#include <deque>
#include <filesystem>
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
    struct Save {
        std::string playerId;
        std::vector<std::pair<std::string, std::string>> entries;  // key, text
    };

    // Reads what an earlier run left. A damaged file is set aside (".damaged") and logged.
    PendingSaves(std::filesystem::path file, Log& log);

    void Add(Save save);
    // The oldest save of the player, or nullptr.
    const Save* FirstFor(const std::string& playerId) const;
    void RemoveFirstFor(const std::string& playerId);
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
