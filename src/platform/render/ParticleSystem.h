#pragma once

#include <vector>

#include "platform/core/Component.h"

namespace platform {

// What Stop does with the particles already alive.
enum class ParticleStop { KeepParticles, ClearParticles };

// A particle effect as state: it emits `emissionRate` particles per second of scaled time while
// emitting, each living `startLifetime` seconds. A non-looping system stops emitting after
// `duration`; it counts as playing until its last particle has died. Deactivated, it stops and clears.
class ParticleSystem : public Component {
public:
    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5.0f;
    float emissionRate = 10.0f;
    int maxParticles = 1000;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStop behavior = ParticleStop::KeepParticles);
    void Clear(bool withChildren = true);

    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return emitting_; }
    bool IsStopped() const { return !playing_; }
    int ParticleCount() const { return static_cast<int>(ages_.size()); }
    float Time() const { return time_; }
    int PlayCount() const { return playCount_; }  // how many times Play started it

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    template <class F>
    void ForEach(bool withChildren, F&& f);
    void PlaySelf();
    void Simulate(float dt);

    std::vector<float> ages_;
    float time_ = 0.0f;
    float emitCarry_ = 0.0f;
    bool playing_ = false;
    bool emitting_ = false;
    int playCount_ = 0;
};

}  // namespace platform
