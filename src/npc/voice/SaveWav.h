#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class AudioClip;
}

// Encodes clips as 16-bit PCM WAV in memory, for the transcription upload; also trims silence.
class SaveWav {
public:
    static constexpr int HEADER_SIZE = 44;

    // The WAV bytes of the clip. Gives `filename` the ".wav" ending when it lacks one (any case) and
    // creates the folder that would hold it under the persistent-data folder; no file is written.
    static std::vector<uint8_t> Save(std::string filename, const platform::AudioClip& clip);

    // One clip sample as a 16-bit PCM value: scaled by 32767, truncated toward zero and kept to its low
    // 16 bits, the way the encoder has always written them (infinities and NaN become 0).
    static int16_t ToPcm16(float sample);

    // A new clip "TempClip" without the leading and trailing values at or below `min` (absolute); the
    // first value is always kept once something louder was found. nullptr (logged) when nothing
    // louder than `min` is left. Clips here have no 3D or streaming modes, so those flags change nothing.
    static std::shared_ptr<platform::AudioClip> TrimSilence(const platform::AudioClip& clip, float min);
    static std::shared_ptr<platform::AudioClip> TrimSilence(std::vector<float> samples, float min, int channels,
                                                            int hz);
    static std::shared_ptr<platform::AudioClip> TrimSilence(std::vector<float> samples, float min, int channels,
                                                            int hz, bool _3D, bool stream);
};
