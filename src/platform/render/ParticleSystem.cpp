/*
 * Simulates an effect as a list of particle ages, with no positions or drawing. Play, Stop and
 * Clear act on one system or on those in its children, and Update then ages, removes and emits
 * particles each frame. Two flags carry the state: emitting means new particles appear, playing
 * also covers the time when the last ones die out. Emitting without playing does not occur.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {

template <class F>
void ParticleSystem::ForEach(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* system : gameObject().GetComponentsInChildren<ParticleSystem>(true)) f(*system);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) { s.PlaySelf(); });
}

void ParticleSystem::PlaySelf() {
    if (playing_ && emitting_) return;  // already running: Play does not restart it
    // Also reached after a Stop that kept particles: the clock starts again while the old
    // particles live on.
    if (!emitting_) {
        time_ = 0.0f;
        emitCarry_ = 0.0f;
    }
    playing_ = emitting_ = true;
    ++playCount_;
}

void ParticleSystem::Stop(bool withChildren, ParticleStop behavior) {
    ForEach(withChildren, [behavior](ParticleSystem& s) {
        s.emitting_ = false;
        if (behavior == ParticleStop::ClearParticles) s.ages_.clear();
        // With particles left the system goes on playing, and Simulate ends it once they have
        // died.
        s.playing_ = !s.ages_.empty();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) {
        s.ages_.clear();
        if (!s.emitting_) s.playing_ = false;
    });
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    emitting_ = playing_ = false;
    ages_.clear();
}

void ParticleSystem::Update() { Simulate(world().DeltaTime()); }

void ParticleSystem::Simulate(float dt) {
    if (!playing_ || dt <= 0.0f) return;
    for (float& age : ages_) age += dt;
    // Ageing and removal come before emission, so dead particles free room under maxParticles and
    // new ones start this step at age 0.
    ages_.erase(std::remove_if(ages_.begin(), ages_.end(), [this](float age) { return age >= startLifetime; }),
                ages_.end());
    if (emitting_) {
        float emitTime = dt;
        // The last step emits only for the time left: with duration 5, time 4.9 and dt 0.2 it
        // emits for 0.1 s.
        if (!loop && time_ + dt >= duration) {
            emitTime = std::max(0.0f, duration - time_);
            emitting_ = false;
        }
        if (loop) {
            // A zero duration is kept away from fmod, which would return NaN.
            time_ = duration > 0.0f ? std::fmod(time_ + dt, duration) : 0.0f;
        } else {
            time_ = std::min(duration, time_ + dt);
        }
        // Fractions carry over between steps: at rate 10 and dt 0.016 each step adds 0.16, so the
        // seventh reaches 1.12, one particle is born and 0.12 stays.
        emitCarry_ += std::max(0.0f, emissionRate) * emitTime;
        const float whole = std::floor(emitCarry_);
        emitCarry_ -= whole;
        const int room = std::max(0, maxParticles - static_cast<int>(ages_.size()));
        // Particles beyond the room are lost, not postponed, because the whole part has already
        // left the carry.
        const int born = static_cast<int>(std::min(whole, static_cast<float>(room)));
        ages_.insert(ages_.end(), static_cast<size_t>(born), 0.0f);
    }
    if (!emitting_ && ages_.empty()) playing_ = false;
}

}  // namespace platform
