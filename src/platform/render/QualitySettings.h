#pragma once

#include <string>
#include <vector>

#include "platform/core/Events.h"

namespace platform {

class World;

// The device's quality levels (authored names, "Low", "Medium", "High" unless set), the current one,
// vertical sync and the target frame rate. The front end reads them to configure drawing.
class QualitySettings {
public:
    explicit QualitySettings(World& world);

    const std::vector<std::string>& Names() const { return names_; }
    int Count() const { return static_cast<int>(names_.size()); }
    // Authored levels; an empty list is refused with an error. The current level is kept in range.
    bool SetNames(std::vector<std::string> names);

    int GetQualityLevel() const { return current_; }
    // A level outside 0..Count()-1 is refused with a warning and changes nothing.
    bool SetQualityLevel(int level, bool applyExpensiveChanges = true);
    bool LastChangeAppliedExpensive() const { return lastExpensive_; }
    // Raised with the new level after each accepted change.
    EventList<int>& QualityChanged() { return changed_; }

    // 0: no sync; 1 to 4: one frame every so many screen refreshes. Others are refused with a warning.
    int VSyncCount() const { return vSyncCount_; }
    bool SetVSyncCount(int count);
    // Frames per second the front end aims for; -1 is the platform's default.
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond > 0 ? framesPerSecond : -1; }

private:
    World& world_;
    std::vector<std::string> names_{"Low", "Medium", "High"};
    int current_ = 2;
    bool lastExpensive_ = false;
    int vSyncCount_ = 1;
    int targetFrameRate_ = -1;
    EventList<int> changed_;
};

// The render pipeline's settings shared by every camera: the render scale is the fraction of the
// screen resolution at which the 3D view is drawn, and particle effects can be switched off as a whole.
class RenderPipeline {
public:
    explicit RenderPipeline(World& world) : world_(world) {}

    float RenderScale() const { return renderScale_; }
    // Kept in [0.1, 2]; a value that is not a number is refused with an error.
    void SetRenderScale(float scale);

    // Off: no particle system gives birth to particles or keeps any alive (nothing of them is drawn),
    // while their play state runs on as before.
    bool ParticlesEnabled() const { return particlesEnabled_; }
    void SetParticlesEnabled(bool enabled) { particlesEnabled_ = enabled; }

private:
    World& world_;
    float renderScale_ = 1.0f;
    bool particlesEnabled_ = true;
};

}  // namespace platform
