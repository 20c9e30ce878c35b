#include "persistence/snapshot/LoadingData.h"

#include <exception>
#include <map>
#include <set>

#include "persistence/snapshot/SavingData.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/online/OnlineServices.h"

void LoadingData::Update() {
    if (!loadData || loading_) return;
    platform::FireAndForget(Load());
}

platform::Task<void> LoadingData::Load() {
    loading_ = true;
    lastLoadFound = false;
    std::set<std::string> keys{SavingData::kKey};
    try {
        const std::map<std::string, std::string> result =
            co_await world().GetService<platform::OnlineServices>().LoadAsync(std::move(keys));
        const auto found = result.find(SavingData::kKey);
        if (found != result.end()) {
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
