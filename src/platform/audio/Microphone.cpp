/*
 * Records from named sample sources into mono clips, filling them as frame time passes. Start
 * gives the device a new clip and resets its counters; the Input hook then asks the source for the
 * samples that have come due and writes them into that clip. The clip is returned at once and
 * fills while the caller holds it. Sample positions count from the start of the recording and are
 * wrapped to the clip only when writing or reporting.
 */
#include "platform/audio/Microphone.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/core/World.h"

namespace platform {

Microphone::Microphone(World& world) : world_(world) {
    world_.AddFrameHook(FramePhase::Input, [this] { Advance(); });
}

Microphone::~Microphone() = default;

void Microphone::AddDevice(const std::string& name, MicrophoneSampleSource source) {
    if (name.empty() || !source) {
        world_.GetLog().Error("A microphone needs a name and a sample source.");
        return;
    }
    if (Device* existing = Find(name)) {
        // Only the source is swapped, so a recording under way continues with its clip and
        // position.
        existing->source = std::move(source);
        return;
    }
    Device device;
    device.name = name;
    device.source = std::move(source);
    devices_.push_back(std::move(device));
}

void Microphone::RemoveDevice(const std::string& name) {
    devices_.erase(std::remove_if(devices_.begin(), devices_.end(), [&](const Device& d) { return d.name == name; }),
                   devices_.end());
}

std::vector<std::string> Microphone::Devices() const {
    std::vector<std::string> names;
    for (const Device& d : devices_) names.push_back(d.name);
    return names;
}

Microphone::Device* Microphone::Find(const std::string& name) {
    // An empty name selects the device added first; AddDevice refuses empty names, so none can
    // clash with this.
    if (name.empty()) return devices_.empty() ? nullptr : &devices_.front();
    for (Device& d : devices_) {
        if (d.name == name) return &d;
    }
    return nullptr;
}

const Microphone::Device* Microphone::Find(const std::string& name) const {
    return const_cast<Microphone*>(this)->Find(name);
}

std::shared_ptr<AudioClip> Microphone::Start(const std::string& deviceName, bool loop, int lengthSeconds, int frequency) {
    Device* device = Find(deviceName);
    if (!device) {
        world_.GetLog().Error("Microphone \"" + deviceName + "\" is not connected; nothing is recorded.");
        return nullptr;
    }
    // These limits also keep the sample count within an int: 3600 * 192000 is 691,200,000.
    if (lengthSeconds < 1 || lengthSeconds > 3600 || frequency < 1 || frequency > 192000) {
        world_.GetLog().Error("A microphone recording of " + std::to_string(lengthSeconds) + " s at " +
                              std::to_string(frequency) + " Hz was refused.");
        return nullptr;
    }
    auto clip = AudioClip::Create("Microphone", lengthSeconds * frequency, 1, frequency);
    device->clip = clip;
    device->recording = true;
    device->loop = loop;
    device->elapsed = 0.0;
    device->written = 0;
    return clip;
}

void Microphone::End(const std::string& deviceName) {
    // The clip and written count stay, so GetPosition still answers after the end.
    if (Device* device = Find(deviceName)) device->recording = false;
}

bool Microphone::IsRecording(const std::string& deviceName) const {
    const Device* device = Find(deviceName);
    return device && device->recording;
}

int Microphone::GetPosition(const std::string& deviceName) const {
    const Device* device = Find(deviceName);
    if (!device || !device->clip) return 0;
    // A looping 1 s clip at 16000 Hz with 20000 samples written reports 4000. A full recording
    // without loop reports 0, as 16000 wraps to 0.
    return static_cast<int>(device->written % device->clip->Samples());
}

void Microphone::Advance() {
    const double dt = world_.GetTime().unscaledDeltaTime;
    for (Device& d : devices_) {
        if (!d.recording || !d.clip) continue;
        const int rate = d.clip->Frequency();
        const int64_t total = d.clip->Samples();
        d.elapsed += dt;
        // Computed from the total elapsed time, so fractions of a sample carry over: 16 ms frames
        // at 44100 Hz give targets 705, 1411 and 2116. The small addition keeps rounding just
        // below a whole number from losing a sample.
        int64_t target = static_cast<int64_t>(std::floor(d.elapsed * rate + 1e-6));
        if (!d.loop) target = std::min(target, total);
        if (target <= d.written) continue;
        // After a long pause a looping recording keeps only its last clip's worth of samples.
        const int64_t first = std::max(d.written, target - total);
        std::vector<float> block(static_cast<size_t>(target - first));
        for (size_t i = 0; i < block.size(); ++i) {
            const float s = d.source(first + static_cast<int64_t>(i), rate);
            // A sample that is not finite becomes silence, since clamping would let NaN into the
            // clip.
            block[i] = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        }
        // Written in pieces that never cross the clip's end, so a looping recording wraps cleanly.
        size_t done = 0;
        while (done < block.size()) {
            // Continuing that example, 24000 falls at 8000 in the clip, so one piece of 8000
            // reaches the end and a second starts at 0.
            const int64_t at = (first + static_cast<int64_t>(done)) % total;
            const size_t piece = std::min(block.size() - done, static_cast<size_t>(total - at));
            d.clip->SetData(std::vector<float>(block.begin() + static_cast<long>(done), block.begin() + static_cast<long>(done + piece)),
                            static_cast<int>(at));
            done += piece;
        }
        d.written = target;
        // A recording without loop ends itself once the clip is full.
        if (!d.loop && d.written >= total) d.recording = false;
    }
}

}  // namespace platform
