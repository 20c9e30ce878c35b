#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"

namespace platform {

class AudioClip;

// Plays a clip. Headless nothing is heard: the device's Audio keeps the playing time (advanced at
// the start of every frame by the real time that passed) and records every play. Play() restarts
// the clip from its start; it plays until the clip's length is reached, or forever with loop.
// One-shots play beside it and do not count as the source playing. Disabling the source stops it.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;

    void Play();
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    void Stop();
    void Pause();
    void UnPause();

    bool IsPlaying() const { return playing_ && !paused_; }
    float Time() const { return static_cast<float>(time_); }
    void SetTime(float seconds);
    // One-shots still sounding, with their playing time, for the mixer.
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double time = 0.0;
        float volume = 1.0f;
    };
    const std::vector<Voice>& OneShots() const { return oneShots_; }
    int OneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Called by Audio once per frame.
    void Advance(double seconds);

private:
    bool CanPlay(const char* what);

    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0.0;
    std::vector<Voice> oneShots_;
};

// The ears of the scene; its enabled flag is the component's. The volume is the device's.
class AudioListener : public Component {
public:
    // The global volume (0..1) of the current World.
    static float Volume();
    static void SetVolume(float volume);
};

}  // namespace platform
