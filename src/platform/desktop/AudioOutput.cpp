#include "platform/desktop/AudioOutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr Uint32 kBytesPerFrame = 2 * sizeof(float);
// The device pulls 1024 frames at a time; a cushion of about 50 ms keeps it fed through a late frame.
constexpr Uint32 kCushionFrames = AudioOutput::kRate / 20;
// At most about a tenth of a second queued, so sound follows the picture after a stall.
constexpr Uint32 kMostQueuedFrames = AudioOutput::kRate / 10;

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

void AudioOutput::Mix(World& world, float frameSeconds) {
    if (!device_ || !(frameSeconds > 0.0f)) return;
    const Uint32 queuedFrames = SDL_GetQueuedAudioSize(device_) / kBytesPerFrame;
    if (queuedFrames > kMostQueuedFrames) return;
    if (queuedFrames < kCushionFrames) {
        // The device ran (nearly) dry: silence first, so this frame's sound does not underrun too.
        buffer_.assign(static_cast<size_t>(kCushionFrames - queuedFrames) * 2, 0.0f);
        SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float)));
    }
    const int frames = static_cast<int>(std::lround(std::min(frameSeconds, 0.1f) * kRate));
    mixer_.Render(world, frames, buffer_);
    SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float)));
}

}  // namespace platform
