/*
 * Applies the frame pacing when it awakes and loads the scene named in levelName when its
 * registered method is called.
 */
#include "match/flow/LevelChange.h"

#include "platform/core/World.h"
#include "platform/render/QualitySettings.h"

LevelChange::LevelChange() { RegisterMethod("OnChangeLevel", &LevelChange::OnChangeLevel); }

void LevelChange::Awake() {
    auto& quality = world().GetService<platform::QualitySettings>();
    quality.SetVSyncCount(kVSyncCount);
    quality.SetTargetFrameRate(kTargetFrameRate);
}

void LevelChange::OnChangeLevel() { world().LoadScene(levelName); }
