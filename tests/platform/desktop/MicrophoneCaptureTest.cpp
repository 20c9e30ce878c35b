#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Microphone.h"
#include "platform/desktop/MicrophoneCapture.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// A capture device that hands out a counting signal, a block per Take, and notes what it was told.
struct FakeDevice {
    bool refuses = false;
    int startedAt = 0;  // the last frequency it was started at
    int starts = 0;
    int stops = 0;
    bool running = false;
    size_t block = 100;
    float next = 1.0f;
};

class FakeStream : public CaptureStream {
public:
    explicit FakeStream(FakeDevice& device) : device_(device) {}
    bool Start(int frequency) override {
        ++device_.starts;
        device_.startedAt = frequency;
        device_.running = !device_.refuses;
        return device_.running;
    }
    void Stop() override {
        if (device_.running) ++device_.stops;
        device_.running = false;
    }
    void Take(std::vector<float>& out) override {
        if (!device_.running) return;
        for (size_t i = 0; i < device_.block; ++i) out.push_back(device_.next++ / 10000.0f);
    }

private:
    FakeDevice& device_;
};

class MicrophoneCaptureTest : public test_support::WorldFixture {
protected:
    std::unique_ptr<MicrophoneCapture> Connect(const std::vector<std::string>& names) {
        return std::make_unique<MicrophoneCapture>(
            world, names, [this](const std::string&) { return std::make_unique<FakeStream>(device); });
    }
    Microphone& microphone() { return world.GetService<Microphone>(); }
    FakeDevice device;
};

TEST_F(MicrophoneCaptureTest, NoCaptureDevicesIsAnEmptyListLoggedOnce) {
    auto capture = Connect({});
    for (int i = 0; i < 10; ++i) {
        Step();
        capture->Update();
    }
    EXPECT_TRUE(microphone().Devices().empty());
    EXPECT_EQ(log().Count(LogLevel::Info), 1u);
    EXPECT_EQ(log().Count(LogLevel::Error), 0u);
}

TEST_F(MicrophoneCaptureTest, RecordsCapturedSamplesInOrderUntilTheClipIsFullThenStopsTheDevice) {
    auto capture = Connect({"Headset"});
    ASSERT_EQ(microphone().Devices(), std::vector<std::string>{"Headset"});
    EXPECT_FALSE(device.running) << "nothing captures before a recording";

    auto clip = microphone().Start("Headset", false, 1, 1000);
    ASSERT_TRUE(clip);
    Step();  // the recording's first frame starts the device
    capture->Update();
    EXPECT_TRUE(device.running);
    EXPECT_EQ(device.startedAt, 1000);
    StepSeconds(1.5);
    capture->Update();

    EXPECT_FALSE(microphone().IsRecording("Headset"));
    EXPECT_FALSE(device.running) << "a full clip frees the device";
    // The fake delivers 100 samples whenever the feed runs dry, so every frame of the clip is captured
    // signal, in the order it came, with nothing lost between frames.
    const std::vector<float>& data = clip->Data();
    ASSERT_EQ(data.size(), 1000u);
    for (size_t i = 0; i < data.size(); ++i) ASSERT_FLOAT_EQ(data[i], static_cast<float>(i + 1) / 10000.0f) << i;

    // A new recording starts the device afresh with nothing left over from the last.
    device.next = 5000.0f;
    auto second = microphone().Start("", false, 1, 2000);
    Step();
    EXPECT_EQ(device.startedAt, 2000);
    EXPECT_FLOAT_EQ(second->Data()[0], 0.5f);
    microphone().End("");
    capture->Update();
    EXPECT_FALSE(device.running) << "ending the recording frees the device";
}

TEST_F(MicrophoneCaptureTest, SilenceUntilTheFirstSamplesArriveAndWhenTheDeviceRefuses) {
    auto capture = Connect({"Headset"});
    device.block = 0;  // the device's latency: nothing captured yet
    auto clip = microphone().Start("Headset", false, 1, 1000);
    Step();
    device.block = 10;
    Step();
    const int firstFrame = static_cast<int>(dt * 1000);  // frames the first step asked for
    for (int i = 0; i < firstFrame; ++i) EXPECT_EQ(clip->Data()[static_cast<size_t>(i)], 0.0f);
    EXPECT_FLOAT_EQ(clip->Data()[static_cast<size_t>(firstFrame)], 1.0f / 10000.0f);

    microphone().End("Headset");
    capture->Update();
    device.refuses = true;
    auto refused = microphone().Start("Headset", false, 1, 1000);
    StepSeconds(0.5);
    for (float sample : refused->Data()) ASSERT_EQ(sample, 0.0f);
    EXPECT_EQ(log().Count(LogLevel::Error), 1u) << "a refusing device is reported once per recording";
}

TEST_F(MicrophoneCaptureTest, LeavingDisconnectsTheDevices) {
    auto capture = Connect({"Headset", "Webcam"});
    EXPECT_EQ(microphone().Devices().size(), 2u);
    microphone().Start("Webcam", true, 1, 1000);
    Step();
    EXPECT_TRUE(device.running);
    capture.reset();
    EXPECT_TRUE(microphone().Devices().empty());
    EXPECT_FALSE(device.running);
}

}  // namespace
