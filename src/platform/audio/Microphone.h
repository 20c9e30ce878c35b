#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AudioClip;
class World;

// Produces one mono sample (nominally -1..1) for frame `index` of a recording at `frequency` Hz.
using MicrophoneSampleSource = std::function<float(int64_t index, int frequency)>;

// The device's microphones. The front end adds its capture devices and tests add devices with a
// sample source; a recording fills its clip as real time passes (at the start of every frame).
class Microphone {
public:
    explicit Microphone(World& world);
    ~Microphone();
    Microphone(const Microphone&) = delete;
    Microphone& operator=(const Microphone&) = delete;

    void AddDevice(const std::string& name, MicrophoneSampleSource source);
    void RemoveDevice(const std::string& name);
    // Device names in the order they were added.
    std::vector<std::string> Devices() const;

    // Records the named device ("" is the first one) into a new mono clip of `lengthSeconds` at
    // `frequency` Hz. An unknown device or a bad length or rate logs an error and gives nullptr.
    // Without loop the recording ends when the clip is full; with it, it wraps to the start.
    std::shared_ptr<AudioClip> Start(const std::string& deviceName, bool loop, int lengthSeconds, int frequency);
    void End(const std::string& deviceName);
    bool IsRecording(const std::string& deviceName) const;
    // The next frame of the clip the recording will write.
    int GetPosition(const std::string& deviceName) const;

private:
    struct Device {
        std::string name;
        MicrophoneSampleSource source;
        std::shared_ptr<AudioClip> clip;
        bool recording = false;
        bool loop = false;
        double elapsed = 0.0;
        int64_t written = 0;  // frames written since the start
    };
    Device* Find(const std::string& name);
    const Device* Find(const std::string& name) const;
    void Advance();

    World& world_;
    std::vector<Device> devices_;
};

}  // namespace platform
