#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"

namespace platform {

namespace {

// A gain as the mixer uses it: 0..1, and 0 for anything that is not a number.
float VoiceGain(float value) { return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

}  // namespace

AudioMixer::AudioMixer(int frequency)
    : frequency_(std::max(frequency, 1)),
      release_(1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(frequency_)))) {}

void AudioMixer::Render(World& world, int frames, std::vector<float>& out) {
    out.assign(static_cast<size_t>(std::max(frames, 0)) * 2, 0.0f);
    Audio& audio = world.GetService<Audio>();
    AudioListener* listener = audio.ActiveListener();
    const float master = VoiceGain(audio.ListenerVolume());
    if (listener && master > 0.0f) {
        for (AudioSource* source : world.FindObjectsOfType<AudioSource>()) {
            if (!source->isActiveAndEnabled() || source->mute) continue;
            const float gain = master * VoiceGain(source->volume);
            const double speed = std::isfinite(source->pitch) ? std::max(0.0f, source->pitch) : 0.0;
            if (source->IsPlaying() && source->clip) {
                AddVoice(*source->clip, source->Time(), speed, source->loop, gain, out);
            }
            for (const auto& voice : source->OneShots()) {
                if (voice.clip) {
                    AddVoice(*voice.clip, voice.time, speed, false, gain * VoiceGain(voice.volume), out);
                }
            }
        }
    }
    Limit(out);
}

// Linear interpolation between the clip's frames, so a 22 kHz effect plays smoothly at 44 kHz.
void AudioMixer::AddVoice(const AudioClip& clip, double startSeconds, double speed, bool loop, float gain,
                          std::vector<float>& out) const {
    const int channels = clip.Channels();
    const int64_t length = clip.Samples();
    const std::vector<float>& data = clip.Data();
    if (length <= 0 || gain <= 0.0f || speed <= 0.0 || data.size() < static_cast<size_t>(length * channels)) {
        return;
    }
    const double step = speed * clip.Frequency() / frequency_;
    double position = startSeconds * clip.Frequency();
    if (!std::isfinite(position) || position < 0.0) return;
    if (loop) position = std::fmod(position, static_cast<double>(length));
    const auto sample = [&](int64_t frame, int channel) {
        return data[static_cast<size_t>(frame * channels + std::min(channel, channels - 1))];
    };
    const size_t frames = out.size() / 2;
    for (size_t i = 0; i < frames; ++i, position += step) {
        if (position >= static_cast<double>(length)) {
            if (!loop) return;
            position -= static_cast<double>(length) * std::floor(position / static_cast<double>(length));
        }
        const auto index = static_cast<int64_t>(position);
        const float blend = static_cast<float>(position - static_cast<double>(index));
        int64_t next = index + 1;
        if (next >= length) next = loop ? 0 : index;
        for (int side = 0; side < 2; ++side) {
            const float a = sample(index, side);
            const float b = sample(next, side);
            out[2 * i + static_cast<size_t>(side)] += (a + (b - a) * blend) * gain;
        }
    }
}

// A peak limiter with an instant attack, so no sample ever passes the ceiling, and a smooth release.
// A stray value that is not a number (a broken clip) becomes silence instead of reaching the device.
void AudioMixer::Limit(std::vector<float>& out) {
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        float& left = out[i];
        float& right = out[i + 1];
        if (!std::isfinite(left)) left = 0.0f;
        if (!std::isfinite(right)) right = 0.0f;
        const float loudest = std::max(std::fabs(left), std::fabs(right));
        const float needed = loudest > kCeiling ? kCeiling / loudest : 1.0f;
        limiterGain_ = std::min(limiterGain_ + (1.0f - limiterGain_) * release_, needed);
        // The clamp only catches the rounding of the division above.
        left = std::clamp(left * limiterGain_, -kCeiling, kCeiling);
        right = std::clamp(right * limiterGain_, -kCeiling, kCeiling);
    }
}

}  // namespace platform
