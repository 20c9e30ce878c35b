#pragma once

#include <chrono>
#include <thread>

#include "platform/core/World.h"

namespace test_support {

// Steps the World, letting real time pass, until the condition holds or `seconds` have gone by:
// for work that finishes on other threads (HTTP requests to a local server).
template <class Pred>
bool StepUntilReal(platform::World& world, Pred done, double seconds = 5.0, float dt = 1.0f / 64.0f) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        world.Step(dt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace test_support
