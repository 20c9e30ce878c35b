#pragma once

#include <string>

#include "platform/async/Task.h"
#include "platform/core/Component.h"

// Reads the world snapshot back from the player's cloud store when `loadData` is set, keeps its text
// and logs it; one load at a time. The snapshot is not applied to the world.
class LoadingData : public platform::Component {
public:
    bool loadData = false;
    std::string loadedData;  // the last document read
    bool lastLoadFound = false;  // the last load read a snapshot

    void Update() override;

    bool Loading() const { return loading_; }

private:
    platform::Task<void> Load();
    bool loading_ = false;
};
