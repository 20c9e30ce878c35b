#pragma once

#include <cstdint>

namespace platform {

// The frame clock of one World. Values are read by the game through World::GetTime().
struct Time {
    float deltaTime = 0.0f;          // scaled; fixedDeltaTime while fixed steps run
    float unscaledDeltaTime = 0.0f;
    double time = 0.0;               // scaled time at the start of this frame
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 0.3333f;
    int64_t frameCount = 0;
    bool inFixedTimeStep = false;

};

}  // namespace platform
