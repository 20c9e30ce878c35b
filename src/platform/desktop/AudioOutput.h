#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace platform {

class World;

// Plays a World's sounding sources on the computer's speakers through SDL2. Each frame it mixes the
// stretch of time the frame covered, from where every source and one-shot stands, and queues it.
class AudioOutput {
public:
    AudioOutput() = default;
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // False when the machine has no audio device; the game then runs silent.
    bool Open();
    void Mix(World& world, float frameSeconds);

    static constexpr int kRate = 44100;

private:
    uint32_t device_ = 0;
    AudioMixer mixer_{kRate};
    std::vector<float> buffer_;
};

}  // namespace platform
