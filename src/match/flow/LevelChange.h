#pragma once

#include <string>

#include "platform/core/Component.h"

// A plain scene-change button. Being created, it also sets the frame pacing for the whole run: one
// frame per screen refresh, aiming at 60 frames per second.
class LevelChange : public platform::Component {
public:
    static constexpr int kVSyncCount = 1;
    static constexpr int kTargetFrameRate = 60;

    LevelChange();

    std::string levelName;  // the scene its button loads

    void Awake() override;
    // The ordinary scene load: the multiplayer connection is left as it is.
    void OnChangeLevel();
};
