#pragma once

#include <vector>

namespace platform {

class AudioClip;
class World;

// What a World's listener hears, as interleaved stereo at a fixed rate: every sounding source and
// one-shot from where it stands now, each at its own gain (the source's volume times the one-shot's
// scale, kept to 0..1) times the listener volume, then through a peak limiter so that a crowd of
// sounds at once never clips. Nobody listening, a muted source or a listener volume of 0 is silence.
// The front end feeds the device from it; tests render into a buffer with no device at all.
class AudioMixer {
public:
    explicit AudioMixer(int frequency = 44100);

    int Frequency() const { return frequency_; }

    // Fills `out` with `frames` stereo frames. The limiter's gain carries over to the next call, so
    // consecutive calls join into one smooth stream.
    void Render(World& world, int frames, std::vector<float>& out);

    // The limiter keeps every sample within this.
    static constexpr float kCeiling = 0.98f;
    // Seconds the limiter takes to give back most (1 - 1/e) of a gain reduction.
    static constexpr float kReleaseSeconds = 0.12f;

private:
    // Adds `clip` from `startSeconds` on, read at `speed` times its own rate.
    void AddVoice(const AudioClip& clip, double startSeconds, double speed, bool loop, float gain,
                  std::vector<float>& out) const;
    void Limit(std::vector<float>& out);

    int frequency_;
    float release_;
    float limiterGain_ = 1.0f;
};

}  // namespace platform
