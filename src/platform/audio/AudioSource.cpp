/*
 * Tracks what a source is playing as a clock and two flags, with one-shots as separate voices that
 * have their own clocks. Awake registers the source with Audio, whose frame hook then calls
 * Advance while the source is active and enabled. Starting a clip or one-shot also adds a play
 * record to Audio.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {

void AudioSource::Awake() { world().GetService<Audio>().Register(this); }

void AudioSource::OnEnable() {
    // Runs on each enabling, so a source switched off and on again starts its clip from the
    // beginning.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    playing_ = paused_ = false;
    time_ = 0.0;
    oneShots_.clear();
}

bool AudioSource::CanPlay(const char* what) {
    if (!isActiveAndEnabled()) {
        world().GetLog().Warning(std::string("Can not ") + what + " a disabled audio source (\"" + name() + "\").");
        return false;
    }
    return true;
}

void AudioSource::Play() {
    if (!clip || !CanPlay("play")) return;
    playing_ = true;
    paused_ = false;
    time_ = 0.0;
    world().GetService<Audio>().RecordPlay(*this, clip, false, volume);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        world().GetLog().Error("PlayOneShot on \"" + name() + "\" was given no clip.");
        return;
    }
    if (!CanPlay("play a one-shot on")) return;
    oneShots_.push_back(Voice{oneShot, 0.0, volumeScale});
    // The record holds the combined volume, while the voice keeps only its scale: volume 0.5 with
    // scale 0.8 is recorded as 0.4.
    world().GetService<Audio>().RecordPlay(*this, oneShot, true, volume * volumeScale);
}

void AudioSource::Stop() {
    playing_ = paused_ = false;
    time_ = 0.0;
    oneShots_.clear();
}

void AudioSource::Pause() {
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::SetTime(float seconds) {
    if (!std::isfinite(seconds)) return;
    // Without a clip the length is 0, so the time becomes 0.
    const double length = clip ? static_cast<double>(clip->Length()) : 0.0;
    time_ = std::clamp(static_cast<double>(seconds), 0.0, length);
}

void AudioSource::Advance(double seconds) {
    // A negative or NaN pitch counts as 0, so time stands still and never runs backwards.
    const double step = seconds * std::max(0.0f, pitch);
    // One-shots advance before the pause check, so pausing the source does not hold them.
    for (Voice& voice : oneShots_) voice.time += step;
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [](const Voice& v) { return v.time >= v.clip->Length(); }),
                    oneShots_.end());
    if (!playing_ || paused_) return;
    if (!clip) {
        playing_ = false;
        return;
    }
    const double length = clip->Length();
    time_ += step;
    if (time_ < length) return;
    if (loop) {
        // The overshoot carries into the next round: in a 2 s clip, 1.5 s plus a 1 s step gives
        // 0.5 s. The remainder also covers steps longer than the whole clip.
        time_ = std::fmod(time_, length);
    } else {
        playing_ = false;
        time_ = 0.0;
    }
}

float AudioListener::Volume() {
    World* world = World::Current();
    // Without a current World the volume reads as full, and SetVolume does nothing.
    return world ? world->GetService<Audio>().ListenerVolume() : 1.0f;
}

void AudioListener::SetVolume(float volume) {
    if (World* world = World::Current()) world->GetService<Audio>().SetListenerVolume(volume);
}

}  // namespace platform
