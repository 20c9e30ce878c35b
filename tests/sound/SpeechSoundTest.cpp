// An NPC's spoken reply goes through the same mixer as the fight: heard while it plays, silent when
// the listener volume is down.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "npc/speech/TextToSpeech.h"
#include "npc/voice/SaveWav.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/Files.h"
#include "platform/speech/SpeechSettings.h"
#include "support/FakeAiServices.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

constexpr int kRate = 48000;

class SpeechSoundTest : public test_support::WorldFixture {
protected:
    // A second of a voice-like tone as MP3 bytes, made with the lame encoder.
    std::string ToneMp3() {
        auto clip = AudioClip::Create("tone", 44100, 1, 44100);
        std::vector<float> samples(44100);
        for (size_t i = 0; i < samples.size(); ++i) {
            samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.0627f);
        }
        clip->SetData(samples, 0);
        const auto folder = world.TemporaryCachePath();
        const std::vector<uint8_t> wav = SaveWav::Save("tone.wav", *clip);
        std::ofstream(folder / "tone.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        const std::string command = "lame --quiet -b 64 \"" + (folder / "tone.wav").string() + "\" \"" +
                                    (folder / "tone.mp3").string() + "\"";
        if (std::system(command.c_str()) != 0) return {};
        const auto bytes = Files::ReadAllBytes(folder / "tone.mp3");
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }

    float Loudest(int frames) {
        mixer.Render(world, frames, out);
        float peak = 0.0f;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        return peak;
    }

    test_support::FakeAiServices fake;
    AudioMixer mixer{kRate};
    std::vector<float> out;
};

TEST_F(SpeechSoundTest, TheSpokenReplyIsMixedLikeEveryOtherSound) {
    if (std::system("command -v lame > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no MP3 encoder (lame) installed";
    }
    const std::string mp3 = ToneMp3();
    ASSERT_FALSE(mp3.empty());
    auto& speech = world.GetService<speech::SpeechSettings>();
    speech.credentials = {"AKIAABCDEFGHIJKLMNOP", "abcdefghijklmnopqrstuvwxyz0123456789+/AB"};
    speech.endpoint = fake.BaseUrl();
    fake.AnswerSpeech(200, mp3);

    world.CreateGameObject("Camera")->AddComponent<AudioListener>();
    GameObject* npc = world.CreateGameObject("Ada");
    auto* voice = npc->AddComponent<AudioSource>();
    voice->playOnAwake = false;
    auto* speaker = npc->AddComponent<TextToSpeech>();
    speaker->audioSource = voice;

    EXPECT_EQ(Loudest(kRate / 10), 0.0f);
    speaker->MakeAudioRequest("Welcome, stranger.");
    ASSERT_TRUE(test_support::StepUntil(world, dt, [&] { return voice->IsPlaying(); }));
    EXPECT_GT(Loudest(kRate / 10), 0.3f);
    world.GetService<Audio>().SetListenerVolume(0.0f);
    EXPECT_EQ(Loudest(kRate / 10), 0.0f);
}

}  // namespace
