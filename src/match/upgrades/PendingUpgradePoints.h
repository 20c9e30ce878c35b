#pragma once

#include <map>
#include <string>
#include <vector>

#include "persistence/CloudKeys.h"

namespace platform {
class Preferences;
}

// Upgrade points earned on this device that the stored total may not hold yet. They are kept in the
// device preferences, written before anything is sent, so that a stop before a save succeeds loses
// none of them.
//
// Each addition is one batch with its own id, made for the signed-in player. The save that carries
// batches stores their ids with the total, under the cloud key "UpgradePointsBatches" (the most
// recent ids, of every device). A later load that finds a batch's id there knows that the total holds
// the batch, also when the answer to that save was lost, so the batch is dropped and never added twice.
class PendingUpgradePoints {
public:
    static constexpr const char* kPrefsKey = "UpgradesManager.PendingPoints";
    static constexpr const char* kCloudKey = CloudKeys::UpgradePointsBatches;
    static constexpr size_t kStoredIdsKept = 50;

    struct Batch {
        std::string id;
        std::string player;  // empty: earned while nobody was signed in, carried by the next player
        int points = 0;
    };

    // Reads what an earlier run left; a damaged record is logged and kept aside, never overwritten.
    explicit PendingUpgradePoints(platform::Preferences& prefs);

    void Add(const std::string& player, int points);
    // The batches that the next save of this player's total carries.
    std::vector<Batch> WaitingFor(const std::string& player) const;
    int PointsFor(const std::string& player) const;
    // Drops the batches with these ids: the stored total holds them.
    void Drop(const std::vector<std::string>& ids);

    // The ids of the batches the stored total holds, as loaded with it; a damaged value is logged and
    // counts as none.
    static std::vector<std::string> StoredIds(const std::map<std::string, std::string>& loaded);
    // The ids to store with a total that carries `carried`: the ids stored so far and theirs, the
    // oldest dropped beyond kStoredIdsKept; and their text as stored.
    static std::vector<std::string> StoredIdsWith(std::vector<std::string> stored,
                                                  const std::vector<Batch>& carried);
    static std::string StoredIdsText(const std::vector<std::string>& ids);

private:
    void Write();

    platform::Preferences& prefs_;
    std::vector<Batch> batches_;
};
