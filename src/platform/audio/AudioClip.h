#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Sound as samples: `Samples()` frames of `Channels()` interleaved floats (nominally -1..1) at
// `Frequency()` frames per second. Clips are shared assets, compared by identity.
class AudioClip {
public:
    // nullptr for a size or rate below 1 (or a clip larger than an hour of 8 channels at 192 kHz).
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);

    const std::string& Name() const { return name_; }
    int Samples() const { return samples_; }
    int Channels() const { return channels_; }
    int Frequency() const { return frequency_; }
    float Length() const { return static_cast<float>(samples_) / static_cast<float>(frequency_); }

    const std::vector<float>& Data() const { return data_; }
    // Reads data.size() interleaved values from frame `offsetSamples`, wrapping at the end.
    bool GetData(std::vector<float>& data, int offsetSamples) const;
    // Writes interleaved values from frame `offsetSamples`, wrapping at the end.
    bool SetData(const std::vector<float>& data, int offsetSamples);

private:
    AudioClip() = default;
    std::string name_;
    int samples_ = 0;
    int channels_ = 1;
    int frequency_ = 44100;
    std::vector<float> data_;
};

}  // namespace platform
