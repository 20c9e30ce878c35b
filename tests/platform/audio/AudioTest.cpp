/*
 * Checks playback, the listener, microphone recording and MP3 loading against world time instead
 * of a real sound device. Sources and recordings move on only when the world is stepped, and what
 * was played is read back from the Audio service's list of plays. Test devices are functions from
 * sample index and rate to a value, so recorded data can be compared sample by sample. Loads
 * finish in a later step, either through a request object or by awaiting a task, and failures come
 * back as text or as an exception.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/Mp3Decoder.h"
#include "support/LogMatchers.h"
#include "support/WorldFixture.h"

using namespace platform;
using test_support::HasLogContaining;

namespace {

class AudioTest : public test_support::WorldFixture {
protected:
    Audio& audio() { return world.GetService<Audio>(); }

    // The object is inactive while the component is added, because a component on an active object
    // is created at once and playOnAwake could no longer be cleared in time. Activating it at the
    // end creates the source with its clip and loop flag in place.
    AudioSource* MakeSource(const std::string& name, std::shared_ptr<AudioClip> clip, bool loop) {
        auto* go = world.CreateGameObject(name);
        go->SetActive(false);
        auto* source = go->AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->clip = std::move(clip);
        source->loop = loop;
        go->SetActive(true);
        return source;
    }
};

TEST_F(AudioTest, SourcesPlayForTheClipLengthUnlessLooping) {
    auto clip = AudioClip::Create("shot", 44100 / 2, 1, 44100);  // 0.5 s
    AudioSource* once = MakeSource("Once", clip, false);
    AudioSource* looped = MakeSource("Looped", clip, true);
    once->Play();
    looped->Play();
    StepSeconds(0.25);
    EXPECT_TRUE(once->IsPlaying());
    // The two quarters add up to exactly the clip's 0.5 s, and a source that has reached the end
    // no longer counts as playing.
    StepSeconds(0.25);
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_TRUE(looped->IsPlaying());
    StepSeconds(2.0);
    EXPECT_TRUE(looped->IsPlaying());
    // After 2.5 s the looped source has gone through the clip five times, but its time is counted
    // within the current pass and stays below the clip's length.
    EXPECT_LT(looped->Time(), clip->Length());

    // One-shots play beside the source without making it count as playing.
    once->PlayOneShot(clip, 0.5f);
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_EQ(once->OneShotsPlaying(), 1);
    StepSeconds(0.5);
    EXPECT_EQ(once->OneShotsPlaying(), 0);

    // Three entries: two Play calls and one one-shot, in the order they were called. Further
    // passes of a loop add none, and the refused Play below adds none either.
    ASSERT_EQ(audio().Plays().size(), 3u);
    EXPECT_EQ(audio().Plays()[0].objectName, "Once");
    EXPECT_TRUE(audio().Plays()[2].oneShot);
    EXPECT_FLOAT_EQ(audio().Plays()[2].volume, 0.5f);

    // A source switched off stops and refuses to play.
    looped->SetEnabled(false);
    EXPECT_FALSE(looped->IsPlaying());
    looped->Play();
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Warning, "Can not play a disabled audio source"));
    EXPECT_EQ(audio().Plays().size(), 3u);
}

TEST_F(AudioTest, ListenerVolumeAndEnabledFlag) {
    EXPECT_EQ(audio().ActiveListener(), nullptr);
    auto* first = world.CreateGameObject("Music")->AddComponent<AudioListener>();
    auto* second = world.CreateGameObject("Camera")->AddComponent<AudioListener>();
    // With several listeners the first created wins, and the next takes over when it is disabled.
    // Disabling the component and switching off its object count the same.
    EXPECT_EQ(audio().ActiveListener(), first);
    first->SetEnabled(false);
    EXPECT_EQ(audio().ActiveListener(), second);
    second->gameObject().SetActive(false);
    EXPECT_EQ(audio().ActiveListener(), nullptr);


    AudioListener::SetVolume(0.4f);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.4f);
    // Volume is clamped to the range 0 to 1: 3.0 becomes 1 and -1.0 becomes 0. The listener's
    // static functions and the Audio service work on the same value.
    AudioListener::SetVolume(3.0f);
    EXPECT_FLOAT_EQ(audio().ListenerVolume(), 1.0f);
    AudioListener::SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(audio().ListenerVolume(), 0.0f);
}

// A test device: sample i at rate r is a ramp that tells the sample's index.
float Ramp(int64_t i, int) { return static_cast<float>(i % 1000) / 1000.0f; }

TEST_F(AudioTest, RecordingATestDeviceFillsTheClipAsTimePasses) {
    Microphone& mic = world.GetService<Microphone>();
    mic.AddDevice("Built-in", [](int64_t, int) { return 0.0f; });
    mic.AddDevice("Headset", Ramp);
    EXPECT_EQ(mic.Devices(), (std::vector<std::string>{"Built-in", "Headset"}));

    // The clip is handed out at once at its full size, 5 s * 44100 = 220500 mono samples, and is
    // filled in place while the world is stepped.
    auto clip = mic.Start("Headset", false, 5, 44100);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Samples(), 220500);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->Frequency(), 44100);
    StepSeconds(1.0);
    EXPECT_EQ(mic.GetPosition("Headset"), 44100);
    EXPECT_TRUE(mic.IsRecording("Headset"));
    // The position is the next sample to be written, so 44099 is the last one filled after 1 s.
    // Ramp(44100) is 0.1, so the zero read at the next index shows that slot is still untouched.
    EXPECT_FLOAT_EQ(clip->Data()[44099], Ramp(44099, 44100));
    EXPECT_FLOAT_EQ(clip->Data()[44100], 0.0f);  // not yet recorded

    StepSeconds(4.5);  // past the end: a recording without loop stops when full
    EXPECT_FALSE(mic.IsRecording("Headset"));
    for (int64_t i : {int64_t{0}, int64_t{1234}, int64_t{220499}}) {
        EXPECT_FLOAT_EQ(clip->Data()[static_cast<size_t>(i)], Ramp(i, 44100)) << i;
    }

    EXPECT_EQ(mic.Start("Nobody", false, 5, 44100), nullptr);
    EXPECT_THAT(log(), HasLogContaining(LogLevel::Error, "Microphone \"Nobody\" is not connected"));
    // A length of 0 s is refused with a null clip even though the device exists.
    EXPECT_EQ(mic.Start("Headset", false, 0, 44100), nullptr);
}

TEST_F(AudioTest, LoopingRecordingWrapsToTheStart) {
    Microphone& mic = world.GetService<Microphone>();
    mic.AddDevice("Headset", Ramp);
    // At 1000 samples per second a 1 s loop has 1000 slots. After 1.25 s, 1250 samples have come
    // in and the position is 1250 % 1000 = 250.
    auto clip = mic.Start("", true, 1, 1000);  // "" is the first device
    ASSERT_NE(clip, nullptr);
    StepSeconds(1.25);
    EXPECT_TRUE(mic.IsRecording("Headset"));
    EXPECT_EQ(mic.GetPosition("Headset"), 250);
    EXPECT_FLOAT_EQ(clip->Data()[10], Ramp(1010, 1000));  // overwritten by the second pass
    EXPECT_FLOAT_EQ(clip->Data()[500], Ramp(500, 1000));
    mic.End("Headset");
    EXPECT_FALSE(mic.IsRecording("Headset"));

    // A long pause keeps only the newest second.
    mic.AddDevice("Counter", [](int64_t i, int) { return static_cast<float>(i) * 1e-6f; });
    auto counted = mic.Start("Counter", true, 1, 1000);
    // A single long step counts in full: 100250 samples, of which the newest thousand, 99250 to
    // 100249, remain. Sample i lies in slot i % 1000, so slot 10 holds 100010 and slot 500 holds
    // 99500.
    world.Step(100.25f);
    EXPECT_EQ(mic.GetPosition("Counter"), 250);
    EXPECT_FLOAT_EQ(counted->Data()[10], 100010 * 1e-6f);
    EXPECT_FLOAT_EQ(counted->Data()[500], 99500 * 1e-6f);
}

// 16-bit mono PCM WAV of a 440 Hz tone.
void WriteToneWav(const std::filesystem::path& path, int rate, int frames) {
    std::ofstream out(path, std::ios::binary);
    // The integers go out as they lie in memory. WAV is little-endian, so this needs a
    // little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus 2 per
    // frame. For 66150 frames that is 132336.
    u32(36 + static_cast<uint32_t>(frames) * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(static_cast<uint32_t>(frames) * 2);
    // The cast goes through int16_t first because converting a negative double straight to an
    // unsigned type is undefined, while int16_t to uint16_t keeps the bits.
    for (int i = 0; i < frames; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000.0 * std::sin(i * 2.0 * M_PI * 440.0 / rate))));
}

TEST_F(AudioTest, Mp3FileMadeHereDecodesToAClipOfTheRightLength) {
    if (std::system("command -v lame > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "the lame MP3 encoder is not installed, so no MP3 file can be made for this test";
    }
    const auto folder = world.TemporaryCachePath();
    WriteToneWav(folder / "tone.wav", 44100, 66150);  // 1.5 s
    // The paths are quoted so that a temporary folder with spaces in its name still reaches the
    // encoder as one argument.
    const std::string command = "lame --quiet -b 128 \"" + (folder / "tone.wav").string() + "\" \"" +
                                (folder / "tone.mp3").string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);

    auto request = audio().LoadClip("jar:file://" + (folder / "tone.mp3").string(), AudioType::Mpeg);
    // A load never completes inside LoadClip, even for a local file; the result is there after the
    // next step.
    EXPECT_FALSE(request->IsDone());
    Step();
    ASSERT_TRUE(request->IsDone());
    ASSERT_TRUE(request->Succeeded()) << request->Error();
    auto clip = request->GetClip();
    EXPECT_EQ(clip->Frequency(), 44100);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_NEAR(clip->Length(), 1.5f, 1152.0f / 44100.0f);  // within one MP3 frame
    float peak = 0.0f;
    for (float s : clip->Data()) peak = std::max(peak, std::fabs(s));
    // The tone was written with amplitude 8000, about 0.244 of full scale. The tolerance of 0.05
    // leaves room for lossy encoding.
    EXPECT_NEAR(peak, 8000.0f / 32768.0f, 0.05f);  // the tone itself, not silence
}

TEST_F(AudioTest, MissingEmptyOrCorruptMp3FilesFailWithAnError) {
    const auto folder = world.TemporaryCachePath();
    std::ofstream(folder / "empty.mp3").close();
    {
        std::ofstream junk(folder / "junk.mp3", std::ios::binary);
        // The bytes are the same on every run. Remainders of 251 end at 250, so 0xFF, the byte an
        // MP3 frame header starts with, cannot occur.
        for (int i = 0; i < 5000; ++i) junk.put(static_cast<char>((i * 7919) % 251));
    }
    struct Case {
        std::string url;
        std::string error;
    };
    const std::vector<Case> cases = {
        {(folder / "missing.mp3").string(), "no file at"},
        {"file://" + (folder / "empty.mp3").string(), "is empty"},
        {(folder / "junk.mp3").string(), "MP3"},
        {"https://example.invalid/a.mp3", "only local files"},
    };
    for (const Case& c : cases) {
        auto request = audio().LoadClip(c.url);
        Step();
        EXPECT_TRUE(request->IsDone()) << c.url;
        EXPECT_FALSE(request->Succeeded()) << c.url;
        EXPECT_THAT(request->Error(), ::testing::HasSubstr(c.error)) << c.url;
    }
    // Each failed load logs exactly one error. A new case in the table raises the expected count
    // by itself.
    EXPECT_EQ(log().Count(LogLevel::Error), cases.size());
}

// Awaiting a load: a failure arrives at the caller as an exception.
struct Speaker : Component {
    std::string outcome;
    // The url is taken by value because the coroutine outlives the call: the caller passes a
    // temporary string that is gone by the time the load resumes.
    Task<void> Speak(std::string url) {
        try {
            auto clip = co_await world().GetService<Audio>().LoadClipAsync(url);
            outcome = "loaded " + std::to_string(clip->Samples());
        } catch (const std::exception& e) {
            outcome = std::string("failed: ") + e.what();
        }
    }
};

TEST_F(AudioTest, AwaitedLoadFailureReachesTheCaller) {
    auto* speaker = world.CreateGameObject("NPC")->AddComponent<Speaker>();
    world.RunAs(speaker, [&] { FireAndForget(speaker->Speak((world.TemporaryCachePath() / "none.mp3").string())); });
    // Nothing waits for the task, so the world has to be stepped until the load has failed and the
    // catch block has stored the outcome.
    StepSeconds(0.1);
    EXPECT_THAT(speaker->outcome, ::testing::StartsWith("failed: Audio clip load failed"));
}

}  // namespace
