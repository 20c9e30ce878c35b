/*
 * Mixes a world's playing sources into interleaved stereo floats and queues them on an SDL device,
 * with no audio callback. Mix does nothing until Open has succeeded; it turns the frame's seconds
 * into a number of stereo frames, has MixInto fill the reused buffer, and queues the result. No
 * play position is kept here: each mix starts from the times the sources and one-shots report.
 */
#include "platform/desktop/AudioOutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"

namespace platform {

namespace {

// Adds a clip from `startSeconds` on into the stereo buffer; nearest-sample resampling is enough for
// the game's effects. Looping clips wrap; others stop at their end.
void AddVoice(const AudioClip& clip, double startSeconds, bool loop, float gain, std::vector<float>& out) {
    const int channels = clip.Channels();
    const int length = clip.Samples();
    if (length <= 0 || channels <= 0 || gain <= 0.0f) return;
    const std::vector<float>& data = clip.Data();
    // Clip samples passed per output frame: a 22050 Hz clip gives 0.5, so each of its samples is
    // used twice.
    const double step = static_cast<double>(clip.Frequency()) / AudioOutput::kRate;
    double position = startSeconds * clip.Frequency();
    const size_t frames = out.size() / 2;
    for (size_t i = 0; i < frames; ++i, position += step) {
        auto index = static_cast<int64_t>(position);
        if (index >= length) {
            if (!loop) return;
            // Only the index wraps, position keeps growing: with length 100, index 250 reads
            // sample 50.
            index %= length;
        }
        const size_t at = static_cast<size_t>(index) * static_cast<size_t>(channels);
        // Checked against the data itself, so a clip whose length promises more than it holds just
        // stops.
        if (at + static_cast<size_t>(channels) > data.size()) return;
        const float left = data[at];
        const float right = channels > 1 ? data[at + 1] : left;
        out[2 * i] += left * gain;
        out[2 * i + 1] += right * gain;
    }
}

}  // namespace

AudioOutput::~AudioOutput() {
    // A failed Open leaves device_ at 0 and has already given the subsystem back, so there is
    // nothing to undo.
    if (device_) SDL_CloseAudioDevice(device_);
    if (device_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOutput::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    // The null callback in `want` selects queueing. Allowing no changes makes SDL convert for the
    // hardware, so the queue always takes this format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!device_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::MixInto(World& world, int frames, std::vector<float>& out) {
    // Zeroed first, so the early return below still leaves silence of the full length.
    out.assign(static_cast<size_t>(std::max(frames, 0)) * 2, 0.0f);
    Audio& audio = world.GetService<Audio>();
    AudioListener* listener = audio.ActiveListener();
    if (!listener || !listener->isActiveAndEnabled()) return;  // nobody listens: silence
    const float master = audio.ListenerVolume();
    for (AudioSource* source : world.FindObjectsOfType<AudioSource>()) {
        if (!source->isActiveAndEnabled() || source->mute) continue;
        const float gain = master * source->volume;
        if (source->IsPlaying() && source->clip) AddVoice(*source->clip, source->Time(), source->loop, gain, out);
        for (const auto& voice : source->OneShots()) {
            if (voice.clip) AddVoice(*voice.clip, voice.time, false, gain * voice.volume, out);
        }
    }
    // Clamped after all voices are summed: 0.8 and 0.7 give 1.5, which becomes 1.0.
    for (float& sample : out) sample = std::clamp(sample, -1.0f, 1.0f);
}

void AudioOutput::Mix(World& world, float frameSeconds) {
    // Written as a negation so that NaN is refused too.
    if (!device_ || !(frameSeconds > 0.0f)) return;
    // Keep at most about a tenth of a second queued, so sound follows the picture after a stall.
    const Uint32 queued = SDL_GetQueuedAudioSize(device_);
    // 4410 frames of two 4-byte floats, 35280 bytes. Above that, this frame's sound is left out.
    if (queued > static_cast<Uint32>(kRate / 10 * 2 * sizeof(float))) return;
    // A 1/60 second frame gives 735 stereo frames; the cap limits a long one to 4410.
    const int frames = static_cast<int>(std::lround(std::min(frameSeconds, 0.1f) * kRate));
    MixInto(world, frames, buffer_);
    SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float)));
}

}  // namespace platform
