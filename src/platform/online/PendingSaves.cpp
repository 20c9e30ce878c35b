/*
 * Keeps a queue of unacknowledged saves in memory and mirrors it to one JSON file. The constructor
 * loads the file; from then on the queue in memory is what counts, and a change to it rewrites the
 * whole file through Write. Saves of several players share the queue, so lookups and removals go
 * by player id and take the first match, which is that player's oldest. Nothing here locks, so
 * calls must not overlap.
 */
#include "platform/online/PendingSaves.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/data/Files.h"
#include "platform/log/Log.h"
#include "platform/online/OnlineWire.h"

namespace platform {

PendingSaves::PendingSaves(std::filesystem::path file, Log& log) : file_(std::move(file)), log_(log) {
    Read();
}

void PendingSaves::Add(Save save) {
    saves_.push_back(std::move(save));
    Write();
}

// The pointer leads into the queue, and a removal can leave it dangling, so take what is needed
// from it before RemoveFirstFor.
const PendingSaves::Save* PendingSaves::FirstFor(const std::string& playerId) const {
    for (const auto& save : saves_) {
        if (save.playerId == playerId) return &save;
    }
    return nullptr;
}

void PendingSaves::RemoveFirstFor(const std::string& playerId) {
    for (auto it = saves_.begin(); it != saves_.end(); ++it) {
        if (it->playerId == playerId) {
            saves_.erase(it);
            Write();
            // The erase invalidated the iterator, so the loop must end here. Later saves of the
            // same player stay queued in order.
            return;
        }
    }
}

void PendingSaves::Rebase(const std::string& playerId, const std::set<std::string>& keys, int64_t revision) {
    bool changed = false;
    for (auto& save : saves_) {
        if (save.playerId != playerId) continue;
        for (auto& entry : save.entries) {
            // A base only moves forward, and an entry without one stays without. With revision 8,
            // a base of 5 becomes 8, while a base of 8 or 9 is left alone.
            if (!entry.base || !keys.count(entry.key) || *entry.base >= revision) continue;
            entry.base = revision;
            changed = true;
        }
    }
    if (changed) Write();
}

namespace {
// A save as the file holds it: {"player", "entries": {key: value}, "base"?: {key: revision},
// "best"?: [key]}. Nothing when it is not one.
std::optional<PendingSaves::Save> ReadSave(const nlohmann::json& item) {
    if (!item.is_object() || !item.contains("player") || !item["player"].is_string() ||
        !item.contains("entries") || !item["entries"].is_object()) {
        return std::nullopt;
    }
    // Absent fields are read as empty ones, so a save without them gives entries with no base and
    // no best mark.
    const auto base = item.value("base", nlohmann::json::object());
    const auto best = item.value("best", nlohmann::json::array());
    if (!base.is_object() || !best.is_array()) return std::nullopt;
    PendingSaves::Save save;
    save.playerId = item["player"].get<std::string>();
    for (const auto& [key, value] : item["entries"].items()) {
        auto decoded = online_wire::DecodeValue(value);
        if (!decoded) return std::nullopt;
        PendingSaves::Entry entry{key, std::move(*decoded), std::nullopt, false};
        // Bases are looked up from the entries, so a base whose key has no entry is ignored.
        if (base.contains(key)) {
            if (!base[key].is_number_integer()) return std::nullopt;
            entry.base = base[key].get<int64_t>();
        }
        // The key is compared with JSON elements, so an element that is not a string simply
        // matches nothing.
        entry.best = std::find(best.begin(), best.end(), key) != best.end();
        save.entries.push_back(std::move(entry));
    }
    return save;
}
}  // namespace

void PendingSaves::Read() {
    if (!Files::Exists(file_)) return;
    std::error_code error;
    auto text = Files::ReadAllText(file_, &error);
    // A failed read gives a null value and bad JSON a discarded one. Neither is an object, so both
    // end in the branch that sets the file aside.
    auto json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    std::deque<Save> read;
    bool whole = json.is_object() && json.contains("saves") && json["saves"].is_array();
    for (const auto& item : whole ? json["saves"] : nlohmann::json::array()) {
        auto save = ReadSave(item);
        if (!save) {
            // One bad save gives up the whole file: the saves read before it are dropped too, and
            // the queue starts empty.
            whole = false;
            break;
        }
        read.push_back(std::move(*save));
    }
    if (!whole) {
        auto aside = file_;
        aside += ".damaged";
        // The file has to leave this path, because the next Write replaces or removes whatever is
        // there.
        std::filesystem::rename(file_, aside, error);
        log_.Error("The saves kept for the online service could not be read; the file was set aside as " +
                   aside.filename().string() + ".");
        return;
    }
    saves_ = std::move(read);
    if (!saves_.empty()) {
        log_.Info(std::to_string(saves_.size()) +
                  " saves kept from an earlier run wait for the online service.");
    }
}

void PendingSaves::Write() {
    std::error_code error;
    if (saves_.empty()) {
        // An empty queue is stored as no file at all, which Read takes as nothing waiting.
        // Removing a file that does not exist sets no error.
        std::filesystem::remove(file_, error);
        if (error) log_.Error("The kept saves' file could not be removed: " + error.message());
        return;
    }
    nlohmann::json saves = nlohmann::json::array();
    for (const auto& save : saves_) {
        nlohmann::json entries = nlohmann::json::object();
        nlohmann::json base = nlohmann::json::object();
        nlohmann::json best = nlohmann::json::array();
        for (const auto& entry : save.entries) {
            entries[entry.key] = online_wire::EncodeValue(entry.text);
            if (entry.base) base[entry.key] = *entry.base;
            if (entry.best) best.push_back(entry.key);
        }
        nlohmann::json item = {{"player", save.playerId}, {"entries", std::move(entries)}};
        // Empty fields are left out; ReadSave fills in the same empty defaults.
        if (!base.empty()) item["base"] = std::move(base);
        if (!best.empty()) item["best"] = std::move(best);
        saves.push_back(std::move(item));
    }
    const std::string text = nlohmann::json{{"saves", std::move(saves)}}.dump();
    // A failed write leaves the queue in memory untouched, and the next change tries again with
    // all of it.
    if (!Files::WriteFileAtomic(file_, text, 0600, &error)) {
        log_.Error("The saves waiting for the online service could not be written to the device (" +
                   error.message() + "); they are kept until the game ends.");
    }
}

}  // namespace platform
