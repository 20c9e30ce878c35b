/*
 * Feeds microphone recordings from SDL capture devices. MicrophoneCapture registers a CaptureFeed
 * per device with the Microphone service, which pulls samples through the feed's Sample. The feed
 * opens its stream on demand, refills a queue from it and hands out one sample per call. Update
 * closes the streams of devices that aren't recording, and a later Sample opens them again.
 */
#include "platform/desktop/MicrophoneCapture.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/audio/Microphone.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

namespace platform {

namespace {

// Samples held beyond what the recording took, in seconds, before the oldest are dropped.
constexpr int kMostBacklogSeconds = 2;

class SdlCaptureStream : public CaptureStream {
public:
    explicit SdlCaptureStream(std::string name) : name_(std::move(name)) {}
    ~SdlCaptureStream() override { Stop(); }

    bool Start(int frequency) override {
        // Closes a device left from an earlier start, whose id would otherwise be overwritten and
        // lost.
        Stop();
        SDL_AudioSpec want{};
        want.freq = frequency;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = 512;
        // No changes allowed: SDL converts whatever the device does into mono floats at our rate.
        device_ = SDL_OpenAudioDevice(name_.c_str(), 1, &want, nullptr, 0);
        if (!device_) return false;
        // SDL opens devices paused; with no callback given, captured audio then gathers in SDL's
        // queue for Take.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void Stop() override {
        if (device_) SDL_CloseAudioDevice(device_);
        device_ = 0;
    }

    void Take(std::vector<float>& out) override {
        if (!device_) return;
        const Uint32 bytes = SDL_GetQueuedAudioSize(device_);
        const size_t count = bytes / sizeof(float);
        if (count == 0) return;
        const size_t at = out.size();
        out.resize(at + count);
        const Uint32 got = SDL_DequeueAudio(device_, out.data() + at, static_cast<Uint32>(count * sizeof(float)));
        // Trims the space reserved above to what was really dequeued, so no made-up zeros stay at
        // the end.
        out.resize(at + got / sizeof(float));
    }

private:
    std::string name_;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

CaptureFeed::CaptureFeed(std::string name, std::unique_ptr<CaptureStream> stream, Log& log)
    : name_(std::move(name)), stream_(std::move(stream)), log_(log) {}

void CaptureFeed::Restart(int frequency) {
    stream_->Stop();
    queue_.clear();
    read_ = 0;
    frequency_ = frequency;
    next_ = 0;
    capturing_ = stream_->Start(frequency);
    // Remembering the failure stops Sample from trying to open the device again for every sample.
    failed_ = !capturing_;
    if (failed_) {
        log_.Error("The microphone \"" + name_ + "\" could not be opened at " + std::to_string(frequency) +
                   " Hz; the recording stays silent.");
    }
}

float CaptureFeed::Sample(int64_t index, int frequency) {
    // Index 0 marks a new recording. A stream that was idle or runs at another rate is also
    // restarted, while a failed one stays silent until one of these happens or Idle clears the
    // failure.
    if (index == 0 || frequency != frequency_ || (!capturing_ && !failed_)) Restart(frequency);
    if (!capturing_) return 0.0f;
    if (read_ >= queue_.size()) {
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(read_));
        read_ = 0;
        stream_->Take(queue_);
        // A recording left unread for long keeps only its latest stretch.
        const size_t most = static_cast<size_t>(frequency) * kMostBacklogSeconds;
        // At 16000 Hz the limit is 32000 samples, so a batch of 40000 is read from position 8000.
        if (queue_.size() > most) read_ = queue_.size() - most;
    }
    // A recording that skipped frames (it kept only its last clip's worth) skips them here too.
    if (index > next_) {
        // If 100 was expected and 150 is asked for, 50 queued samples are passed over, or as many
        // as there are.
        read_ = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(read_) + (index - next_),
                                                      static_cast<int64_t>(queue_.size())));
    }
    // Moves on even when the queue is empty, so a silent stretch isn't later taken for a skip.
    next_ = index + 1;
    if (read_ >= queue_.size()) return 0.0f;  // nothing captured yet
    return queue_[read_++];
}

void CaptureFeed::Idle() {
    // Returns early when already idle, as Update calls this each time for a device that isn't
    // recording.
    if (!capturing_ && !failed_) return;
    stream_->Stop();
    capturing_ = false;
    failed_ = false;
    frequency_ = 0;
    queue_.clear();
    read_ = 0;
}

MicrophoneCapture::MicrophoneCapture(World& world, const std::vector<std::string>& deviceNames,
                                     const CaptureStreamOpener& open)
    : world_(world) {
    Microphone& microphone = world_.GetService<Microphone>();
    for (const std::string& name : deviceNames) {
        if (name.empty()) continue;
        std::unique_ptr<CaptureStream> stream = open(name);
        if (!stream) continue;
        auto feed = std::make_shared<CaptureFeed>(name, std::move(stream), world_.GetLog());
        // The callback shares ownership of the feed, so the feed lives as long as the service
        // keeps the callback.
        microphone.AddDevice(name, [feed](int64_t index, int frequency) { return feed->Sample(index, frequency); });
        devices_.push_back(Connected{name, std::move(feed)});
    }
    if (devices_.empty()) world_.GetLog().Info("No microphone was found; voice input has nothing to record.");
}

// The world must outlive this object. Devices are unregistered before their feeds go idle, since a
// later Sample would reopen the stream, and the streams close before SDL's audio is shut down.
MicrophoneCapture::~MicrophoneCapture() {
    Microphone& microphone = world_.GetService<Microphone>();
    for (Connected& device : devices_) {
        microphone.RemoveDevice(device.name);
        device.feed->Idle();
    }
    devices_.clear();
    if (ownsAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<MicrophoneCapture> MicrophoneCapture::FromSystem(World& world) {
    std::vector<std::string> names;
    // If audio can't start, the name list stays empty and the result is a capture without devices,
    // not a null pointer.
    const bool audio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (audio) {
        const int count = SDL_GetNumAudioDevices(1);
        for (int i = 0; i < count; ++i) {
            if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
        }
    }
    // This creates the streams without opening them; a device is opened at its first Sample.
    auto capture = std::make_unique<MicrophoneCapture>(
        world, names, [](const std::string& name) { return std::make_unique<SdlCaptureStream>(name); });
    // Set only after a successful init, so the destructor's quit matches it.
    capture->ownsAudio_ = audio;
    return capture;
}

void MicrophoneCapture::Update() {
    const Microphone& microphone = world_.GetService<Microphone>();
    for (Connected& device : devices_) {
        if (!microphone.IsRecording(device.name)) device.feed->Idle();
    }
}

}  // namespace platform
