#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace test_support {

// A device configuration for tests: temporary folders, log captured but not printed.
inline platform::WorldConfig QuietConfig(const std::string& name = "test") {
    platform::WorldConfig config;
    config.name = name;
    config.logOutput = false;
    return config;
}

// A World made current for the test and stepped at a fixed, binary-exact frame time.
class WorldFixture : public ::testing::Test {
protected:
    explicit WorldFixture(platform::WorldConfig config = QuietConfig()) : world(std::move(config)), scope(world) {}

    void Step(int frames = 1) { world.StepFrames(frames, dt); }
    void StepSeconds(double seconds) {
        const int frames = static_cast<int>(seconds / dt + 0.5);
        world.StepFrames(frames, dt);
    }
    platform::Log& log() { return world.GetLog(); }

    float dt = 1.0f / 64.0f;
    platform::World world;
    platform::World::Scope scope;
};

// Records the steps a component receives, in order, into a shared list.
class StepRecorder : public platform::Component {
public:
    explicit StepRecorder(std::vector<std::string>* journal, std::string label = "c")
        : journal_(journal), label_(std::move(label)) {}

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        Note("Update");
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { ++fixedUpdates; }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    int updates = 0;
    int fixedUpdates = 0;

private:
    void Note(const std::string& step) {
        if (journal_) journal_->push_back(label_ + "." + step);
    }
    std::vector<std::string>* journal_;
    std::string label_;
};

}  // namespace test_support
