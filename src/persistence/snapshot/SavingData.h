#pragma once

#include <string>

#include "platform/async/Task.h"
#include "platform/core/Component.h"

class DataGeneralSaving;

// Writes the world snapshot of `obj` to the player's cloud store under "all" when `saveData` is set;
// one save at a time.
class SavingData : public platform::Component {
public:
    static constexpr const char* kKey = "all";

    std::string data;  // the last document written
    platform::Ref<DataGeneralSaving> obj;
    bool saveData = false;
    bool lastSaveSucceeded = false;  // the last save reached the store

    void Update() override;
    platform::Task<void> DataUpdate();

    bool Saving() const { return saving_; }

private:
    bool saving_ = false;
};
