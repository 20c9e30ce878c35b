/*
 * Turns key presses into requests by raising flags on the capture, save and load components, then
 * watches the save and load flags until they drop and shows the outcome. A save takes two steps in
 * successive updates, first the capture and then the save itself, while a load takes one. The
 * private booleans remember which request is still open.
 */
#include "content/SnapshotKeys.h"

#include "persistence/snapshot/DataGeneralSaving.h"
#include "persistence/snapshot/LoadingData.h"
#include "persistence/snapshot/SavingData.h"
#include "persistence/snapshot/SavingTransformObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "ui/toasts/GameNotice.h"

using namespace platform;
using Pellindor::Saving::SavingTransformObject;

namespace content {

void SnapshotKeys::Update() {
    SavingData* save = saving.Get();
    LoadingData* load = loading.Get();
    // The two Follow methods dereference these without checking. The capture is optional: without
    // it a save still goes out, with nothing newly recorded.
    if (!save || !load) return;
    // Requests are followed before keys are read, so a K pressed now is taken further only in the
    // next update. The other way round, saveData would be raised in the same call as the capture
    // flag.
    FollowSave();
    FollowLoad();
    const Input& input = world().GetService<Input>();
    // Further presses are ignored until the open save has ended.
    if (input.GetKeyDown(kSaveKey) && !captureAsked_ && !saveAsked_) {
        if (SavingTransformObject* objects = capture.Get()) objects->checkSavingObject = true;
        captureAsked_ = true;
    }
    if (input.GetKeyDown(kLoadKey) && !loadAsked_) {
        load->loadData = true;
        loadAsked_ = true;
    }
}

void SnapshotKeys::FollowSave() {
    SavingData& save = *saving.Get();
    if (captureAsked_) {
        // The objects were recorded in the frame the key went down: now the record can go out.
        captureAsked_ = false;
        save.saveData = true;
        saveAsked_ = true;
        return;
    }
    // A raised saveData means the request is still waiting, so the result is read only after it
    // drops.
    if (!saveAsked_ || save.saveData) return;
    saveAsked_ = false;
    if (save.lastSaveSucceeded) {
        GameNotice::Show(AlertTypeEnum::SUCCES, "World snapshot saved.");
    } else {
        GameNotice::Show(AlertTypeEnum::ERROR, "The world snapshot could not be saved.");
    }
}

void SnapshotKeys::FollowLoad() {
    LoadingData& load = *loading.Get();
    if (!loadAsked_ || load.loadData) return;
    loadAsked_ = false;
    if (load.lastLoadFound) {
        // With three entries loaded this reads "World snapshot loaded (3 characters)."
        GameNotice::Show(AlertTypeEnum::SUCCES, "World snapshot loaded (" +
                                                    std::to_string(load.loadedData.size()) + " characters).");
    } else {
        GameNotice::Show(AlertTypeEnum::WARNING, "No world snapshot could be loaded.");
    }
}

// The parts share one object, so the references held by the keys point to its neighbours.
SnapshotKeys* BuildWorldSnapshot(World& world) {
    GameObject* go = world.CreateGameObject("WorldSnapshot");
    auto* root = go->AddComponent<DataGeneralSaving>();
    auto* capture = go->AddComponent<SavingTransformObject>();
    auto* save = go->AddComponent<SavingData>();
    save->obj = root;
    auto* load = go->AddComponent<LoadingData>();
    auto* keys = go->AddComponent<SnapshotKeys>();
    keys->capture = capture;
    keys->saving = save;
    keys->loading = load;
    return keys;
}

}  // namespace content
