/*
 * Polls a request flag and, when it is set, turns the snapshot record into JSON text and sends it
 * to the cloud store. The text is complete before the upload is awaited, so later changes to the
 * record don't reach a save under way. A failed request is logged and dropped, not retried.
 */
#include "persistence/snapshot/SavingData.h"

#include <exception>
#include <map>

#include "persistence/snapshot/DataGeneralSaving.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/online/OnlineServices.h"

void SavingData::Update() {
    if (!saveData || saving_) return;
    platform::FireAndForget(DataUpdate());
}

platform::Task<void> SavingData::DataUpdate() {
    DataGeneralSaving* root = obj.Get();
    if (!root) {
        platform::Debug::LogError("SavingData on '" + gameObject().GetName() +
                                  "' has no snapshot record to save; nothing is written.");
        // Ends the request; left set, the flag would log this error again on the next update.
        saveData = false;
        co_return;
    }
    std::string document;
    try {
        document = platform::RecordWriter::ToJson(*root);
    } catch (const std::exception& error) {
        // A record that cannot be written (text that is not UTF-8): this request ends, the next one runs.
        platform::Debug::LogError(std::string("World snapshot not written: ").append(error.what()));
        saveData = false;
        saving_ = false;
        co_return;
    }
    saving_ = true;
    data = std::move(document);
    std::map<std::string, platform::CloudValue> entries;
    entries.emplace(kKey, platform::CloudValue(data));
    // Cleared before the wait, so it reads false while the upload runs and stays false if that
    // throws.
    lastSaveSucceeded = false;
    try {
        co_await world().GetService<platform::OnlineServices>().ForceSaveAsync(std::move(entries));
        lastSaveSucceeded = true;
    } catch (const std::exception& error) {
        platform::Debug::Log(std::string("World snapshot not saved: ").append(error.what()));
    }
    saveData = false;
    saving_ = false;
}
