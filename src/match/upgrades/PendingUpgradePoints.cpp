/*
 * Keeps the waiting batches in memory and mirrors the whole list to the preferences as one JSON
 * array after each change. UpgradesManager adds a batch before contacting the store, drops those
 * whose ids come back with a load, and adds the rest to the total. When it saves, it sends the ids
 * of the carried batches along with that total and drops them once the save succeeds.
 */
#include "match/upgrades/PendingUpgradePoints.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

#include "persistence/CloudIdList.h"
#include "platform/core/Guid.h"
#include "platform/data/Preferences.h"
#include "platform/log/Log.h"

namespace Debug = platform::Debug;

namespace {

// Fills the batch only after all three fields pass. An empty id is refused because a batch is
// recognised by its id alone; an empty player is valid.
bool ReadBatch(const nlohmann::json& entry, PendingUpgradePoints::Batch& batch) {
    if (!entry.is_object()) return false;
    auto id = entry.find("id");
    auto player = entry.find("player");
    auto points = entry.find("points");
    if (id == entry.end() || !id->is_string() || id->get<std::string>().empty()) return false;
    if (player == entry.end() || !player->is_string()) return false;
    if (points == entry.end() || !points->is_number_integer()) return false;
    const auto value = points->get<int64_t>();
    // Checked before narrowing: 3000000000 is refused rather than turned into a different int.
    if (value < INT_MIN || value > INT_MAX) return false;
    batch = {id->get<std::string>(), player->get<std::string>(), static_cast<int>(value)};
    return true;
}

bool IsFor(const PendingUpgradePoints::Batch& batch, const std::string& player) {
    return batch.player.empty() || batch.player == player;
}

}  // namespace

PendingUpgradePoints::PendingUpgradePoints(platform::Preferences& prefs) : prefs_(prefs) {
    if (!prefs_.HasKey(kPrefsKey)) return;
    const std::string text = prefs_.GetString(kPrefsKey);
    // With exceptions off, unreadable text gives a discarded value, which is not an array and so
    // counts as damaged.
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    bool damaged = !list.is_array();
    if (list.is_array()) {
        for (const auto& entry : list) {
            Batch batch;
            if (ReadBatch(entry, batch)) {
                batches_.push_back(std::move(batch));
            } else {
                // One bad entry does not cost the others; reading goes on.
                damaged = true;
            }
        }
    }
    if (!damaged) return;
    // Points the record may still hold are not thrown away: the text is kept for a look by hand.
    std::string aside = std::string(kPrefsKey) + ".damaged";
    // Looks for a free key, so text set aside by earlier runs is not overwritten.
    for (int n = 1; prefs_.HasKey(aside); ++n)
        aside = std::string(kPrefsKey) + ".damaged." + std::to_string(n);
    prefs_.SetString(aside, text);
    Debug::LogError("The record of upgrade points waiting for a save is damaged; it is kept as '" + aside +
                    "', and the " + std::to_string(batches_.size()) + " batches that read still wait.");
    // Only after the copy is made: this replaces the damaged text with the batches that read, so
    // the next start does not report it again.
    Write();
}

void PendingUpgradePoints::Add(const std::string& player, int points) {
    batches_.push_back({platform::Guid::NewGuid().ToString(), player, points});
    Write();
}

std::vector<PendingUpgradePoints::Batch> PendingUpgradePoints::WaitingFor(const std::string& player) const {
    std::vector<Batch> waiting;
    for (const Batch& batch : batches_) {
        if (IsFor(batch, player)) waiting.push_back(batch);
    }
    return waiting;
}

int PendingUpgradePoints::PointsFor(const std::string& player) const {
    // Summed in 64 bits and clamped: two batches of 2000000000 give 2147483647 instead of
    // overflowing.
    int64_t sum = 0;
    for (const Batch& batch : WaitingFor(player)) sum += batch.points;
    return static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

void PendingUpgradePoints::Drop(const std::vector<std::string>& ids) {
    const auto before = batches_.size();
    std::erase_if(batches_, [&](const Batch& batch) {
        return std::find(ids.begin(), ids.end(), batch.id) != ids.end();
    });
    // Every reload calls this, often with no match, so the preferences are written only if a batch
    // went.
    if (batches_.size() != before) Write();
}

void PendingUpgradePoints::Write() {
    if (batches_.empty()) {
        // No key means nothing waits, which the constructor accepts without logging.
        prefs_.DeleteKey(kPrefsKey);
        return;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const Batch& batch : batches_) {
        list.push_back({{"id", batch.id}, {"player", batch.player}, {"points", batch.points}});
    }
    prefs_.SetString(kPrefsKey, list.dump());
}

std::vector<std::string> PendingUpgradePoints::StoredIds(const std::map<std::string, std::string>& loaded) {
    return CloudIdList::Read(loaded, kCloudKey,
                             std::string("The stored \"") + kCloudKey + "\" is damaged; it counts as empty.");
}

std::vector<std::string> PendingUpgradePoints::StoredIdsWith(std::vector<std::string> stored,
                                                             const std::vector<Batch>& carried) {
    std::vector<std::string> added;
    for (const Batch& batch : carried) added.push_back(batch.id);
    // New ids go after the stored ones, so the cut falls on the oldest: 49 stored and 3 new ids
    // make 52, and the first 2 go.
    return CloudIdList::Append(std::move(stored), added, kStoredIdsKept);
}

std::string PendingUpgradePoints::StoredIdsText(const std::vector<std::string>& ids) {
    return CloudIdList::Text(ids);
}
