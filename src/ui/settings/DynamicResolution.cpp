#include "ui/settings/DynamicResolution.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/render/QualitySettings.h"

using namespace platform;

void DynamicResolution::SetRenderScale(float scale) { world().GetService<RenderPipeline>().SetRenderScale(scale); }

// Half resolution until the first frame's update has measured a frame.
void DynamicResolution::Start() { SetRenderScale(0.5f); }

void DynamicResolution::Update() {
    const float t = world().DeltaTime();
    // targetFPS / (1 / t), written so that a frame of no time gives the floor instead of a division by 0.
    // Floor first, then ceiling, so that authored bounds the wrong way round still give a scale.
    const float target = std::min(std::max(targetFPS * t, minRenderScale), maxRenderScale);
    currentRenderScale += (target - currentRenderScale) * std::clamp(scaleChangeSpeed * t, 0.0f, 1.0f);
    SetRenderScale(currentRenderScale);
}

void DynamicResolution::OnDisable() { SetRenderScale(1.0f); }
void DynamicResolution::OnDestroy() { SetRenderScale(1.0f); }
