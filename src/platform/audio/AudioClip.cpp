/*
 * Creates sample buffers and copies interleaved values in and out of them, treating the buffer as
 * a ring. Create refuses empty sizes, so the modulo in GetData and SetData never divides by zero.
 */
#include "platform/audio/AudioClip.h"

namespace platform {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
    constexpr long long kMaxValues = 3600LL * 192000LL * 8LL;
    if (lengthSamples < 1 || channels < 1 || channels > 8 || frequency < 1 || frequency > 192000) return nullptr;
    // Widened before multiplying: 2,147,483,647 frames of 8 channels would overflow an int.
    if (static_cast<long long>(lengthSamples) * channels > kMaxValues) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->samples_ = lengthSamples;
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->data_.assign(static_cast<size_t>(lengthSamples) * static_cast<size_t>(channels), 0.0f);
    return clip;
}

bool AudioClip::GetData(std::vector<float>& data, int offsetSamples) const {
    if (offsetSamples < 0 || offsetSamples >= samples_) return false;
    const size_t total = data_.size();
    // Offsets count frames, not values. In a stereo clip of 4 frames, offset 3 starts at value 6,
    // and four values come from 6, 7, 0 and 1.
    size_t at = static_cast<size_t>(offsetSamples) * static_cast<size_t>(channels_);
    for (float& value : data) {
        value = data_[at];
        at = (at + 1) % total;
    }
    return true;
}

bool AudioClip::SetData(const std::vector<float>& data, int offsetSamples) {
    if (offsetSamples < 0 || offsetSamples >= samples_) return false;
    const size_t total = data_.size();
    size_t at = static_cast<size_t>(offsetSamples) * static_cast<size_t>(channels_);
    // Data longer than the clip wraps over its own beginning, so the last values written remain.
    for (float value : data) {
        data_[at] = value;
        at = (at + 1) % total;
    }
    return true;
}

}  // namespace platform
