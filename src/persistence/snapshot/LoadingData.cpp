/*
 * Polls a request flag on update and answers it with one cloud read under the key that SavingData
 * writes. The fetched text replaces the kept one only after a shape check, so a failed read or a
 * foreign value leaves loadedData as it was. Both flags drop at the end of Load, whether or not a
 * snapshot came.
 */
#include "persistence/snapshot/LoadingData.h"

#include <exception>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "persistence/snapshot/SavingData.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/online/OnlineServices.h"

namespace {
// A world snapshot is a JSON object with the members of the snapshot root.
bool IsSnapshot(const std::string& text) {
    // With exceptions turned off, broken JSON parses to a discarded value, which is no object and
    // so fails the next check.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object()) return false;
    for (const char* member :
         {"player", "tech", "chest", "quest", "custom", "objMap", "objAllPositionWithTag"}) {
        if (!document.contains(member)) return false;
    }
    return true;
}
}  // namespace

void LoadingData::Update() {
    if (!loadData || loading_) return;
    platform::FireAndForget(Load());
}

platform::Task<void> LoadingData::Load() {
    // loadData stays set until the end, so this flag is what keeps later updates from starting a
    // second read.
    loading_ = true;
    lastLoadFound = false;
    std::set<std::string> keys{SavingData::kKey};
    try {
        const std::map<std::string, std::string> result =
            co_await world().GetService<platform::OnlineServices>().LoadAsync(std::move(keys));
        const auto found = result.find(SavingData::kKey);
        if (found != result.end() && !IsSnapshot(found->second)) {
            platform::Debug::LogWarning(
                "The value under \"all\" is not a world snapshot; the last one loaded is kept.");
        } else if (found != result.end()) {
            loadedData = found->second;
            lastLoadFound = true;
            platform::Debug::Log(loadedData);
        } else {
            platform::Debug::Log("No world snapshot is stored under \"all\".");
        }
    } catch (const std::exception& error) {
        platform::Debug::Log(std::string("World snapshot not loaded: ").append(error.what()));
    }
    loadData = false;
    loading_ = false;
}
