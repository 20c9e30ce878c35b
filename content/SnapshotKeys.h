#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/input/KeyCode.h"

class LoadingData;
class SavingData;
namespace Pellindor::Saving {
class SavingTransformObject;
}

namespace platform {
class World;
}

namespace content {

// The game scene's snapshot keys: K records the tagged objects and asks for the world snapshot to be
// saved, L asks for it to be loaded; a toast tells how each request ended.
class SnapshotKeys : public platform::Component {
public:
    static constexpr platform::KeyCode kSaveKey = platform::KeyCode::K;
    static constexpr platform::KeyCode kLoadKey = platform::KeyCode::L;

    platform::Ref<Pellindor::Saving::SavingTransformObject> capture;
    platform::Ref<SavingData> saving;
    platform::Ref<LoadingData> loading;

    void Update() override;

private:
    void FollowSave();
    void FollowLoad();

    bool captureAsked_ = false;  // the capture runs this frame; the save is asked for next frame
    bool saveAsked_ = false;
    bool loadAsked_ = false;
};

// The world snapshot of the scene: its root record, the capture of the tagged objects, the save, the
// load and the keys that ask for them.
SnapshotKeys* BuildWorldSnapshot(platform::World& world);

}  // namespace content
