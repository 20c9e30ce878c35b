#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Log;
class Microphone;
class World;

// The stream of mono samples one capture device delivers.
class CaptureStream {
public:
    virtual ~CaptureStream() = default;
    // Starts capturing afresh at `frequency` Hz; false when the device refuses.
    virtual bool Start(int frequency) = 0;
    virtual void Stop() = 0;
    // Appends the samples captured since the last call.
    virtual void Take(std::vector<float>& out) = 0;
};

// Turns a capture stream into the samples a microphone recording asks for, frame by frame. Samples
// come in the order they were captured; until the first ones arrive (the device's latency) the
// recording gets silence. A recording's first frame starts the stream afresh.
class CaptureFeed {
public:
    CaptureFeed(std::string name, std::unique_ptr<CaptureStream> stream, Log& log);

    float Sample(int64_t index, int frequency);
    // Stops the stream while nothing records.
    void Idle();
    bool IsCapturing() const { return capturing_; }

private:
    void Restart(int frequency);

    std::string name_;
    std::unique_ptr<CaptureStream> stream_;
    Log& log_;
    bool capturing_ = false;
    bool failed_ = false;  // the device refused this recording; reported once
    int frequency_ = 0;
    int64_t next_ = 0;  // the frame the recording asks for next
    std::vector<float> queue_;
    size_t read_ = 0;
};

using CaptureStreamOpener = std::function<std::unique_ptr<CaptureStream>(const std::string& deviceName)>;

// Connects capture devices to the World's microphone for as long as it lives: each named device
// records through its own stream, which runs only while the device records.
class MicrophoneCapture {
public:
    MicrophoneCapture(World& world, const std::vector<std::string>& deviceNames, const CaptureStreamOpener& open);
    ~MicrophoneCapture();
    MicrophoneCapture(const MicrophoneCapture&) = delete;
    MicrophoneCapture& operator=(const MicrophoneCapture&) = delete;

    // The system's capture devices through SDL2; none (as on a machine without a microphone) is an
    // empty device list, logged once.
    static std::unique_ptr<MicrophoneCapture> FromSystem(World& world);

    // Once per frame, after the World's step: stops the streams of devices that stopped recording.
    void Update();

private:
    struct Connected {
        std::string name;
        std::shared_ptr<CaptureFeed> feed;
    };
    World& world_;
    std::vector<Connected> devices_;
    bool ownsAudio_ = false;  // FromSystem started SDL's audio for the enumeration
};

}  // namespace platform
