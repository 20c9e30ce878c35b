/*
 * Checks the samples that the mixer renders from the audio sources of a world. Output is
 * interleaved stereo, so frame n starts at index 2n and a block of 100 frames has 200 values.
 * Rendering reads the sources at their current positions while stepping the world moves them on,
 * so continuous sound needs one block of 750 frames per step. The tests cover gain and silence,
 * seamless blocks, the ceiling under heavy load and samples that are not finite.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

constexpr int kRate = 48000;  // 750 frames in each 1/64 s step of the fixture

// The bounds are sample indexes, not frames, and the end is clamped to the buffer. A NaN slips
// through unseen, because std::max keeps the old peak when the comparison is false.
float Peak(const std::vector<float>& out, size_t from = 0, size_t to = std::numeric_limits<size_t>::max()) {
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, out.size()); ++i) peak = std::max(peak, std::fabs(out[i]));
    return peak;
}

class AudioMixerTest : public test_support::WorldFixture {
protected:
    std::shared_ptr<AudioClip> Clip(std::vector<float> samples, int rate = kRate) {
        // One channel, so the number of samples is also the length in frames.
        auto clip = AudioClip::Create("clip", static_cast<int>(samples.size()), 1, rate);
        clip->SetData(samples, 0);
        return clip;
    }
    std::shared_ptr<AudioClip> Constant(float value, int samples) {
        return Clip(std::vector<float>(static_cast<size_t>(samples), value));
    }
    AudioSource* MakeSource(std::shared_ptr<AudioClip> clip) {
        GameObject* go = world.CreateGameObject("speaker");
        // Inactive while the source is added and set up, so playOnAwake is already false when the
        // object wakes. Otherwise a source could start before a test calls Play.
        go->SetActive(false);
        auto* source = go->AddComponent<AudioSource>();
        source->clip = std::move(clip);
        source->playOnAwake = false;
        go->SetActive(true);
        return source;
    }
    AudioListener* Listen() { return world.CreateGameObject("ears")->AddComponent<AudioListener>(); }

    AudioMixer mixer{kRate};
    std::vector<float> out;
};

TEST_F(AudioMixerTest, MixesSourcesAtTheirGainWhileSomeoneListens) {
    AudioSource* source = MakeSource(Constant(0.5f, 1000));
    source->Play();
    mixer.Render(world, 100, out);
    ASSERT_EQ(out.size(), 200u);
    EXPECT_EQ(Peak(out), 0.0f) << "no listener: silence";

    AudioListener* listener = Listen();
    world.GetService<Audio>().SetListenerVolume(0.5f);
    source->volume = 0.8f;
    mixer.Render(world, 100, out);
    // Clip level, source volume and listener volume multiply: 0.5 * 0.8 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(out[0], 0.5f * 0.8f * 0.5f);
    EXPECT_FLOAT_EQ(out[199], out[0]) << "mono goes to both sides";

    // A clip shorter than the window stops at its end unless it loops.
    mixer.Render(world, 1500, out);
    // Frame 1200 lies beyond the 1000 samples of the clip. With looping on, the same frame has
    // sound again at 0.2.
    EXPECT_EQ(out[2 * 1200], 0.0f);
    source->loop = true;
    mixer.Render(world, 1500, out);
    EXPECT_FLOAT_EQ(out[2 * 1200], 0.2f);

    // A volume past the ends counts as its end; a one-shot's scale multiplies the source's volume.
    source->Stop();
    source->volume = 4.0f;
    source->PlayOneShot(source->clip, 0.5f);
    mixer.Render(world, 10, out);
    // The volume of 4 counts as 1, so the result is 0.5 * 1 * 0.5 * 0.5 = 0.125.
    EXPECT_FLOAT_EQ(out[0], 0.5f * 1.0f * 0.5f * 0.5f);

    struct Silence {
        const char* why;
        std::function<void()> apply;
    };
    const std::vector<Silence> silences = {
        {"a muted source", [&] { source->mute = true; }},
        {"the listener volume at 0", [&] { world.GetService<Audio>().SetListenerVolume(0.0f); }},
        {"a disabled listener", [&] { listener->SetEnabled(false); }},
        {"a disabled source", [&] { source->SetEnabled(false); }},
    };
    for (const Silence& silence : silences) {
        // Undoes whatever the previous round switched off, so each cause is tested alone.
        source->SetEnabled(true);
        source->mute = false;
        listener->SetEnabled(true);
        world.GetService<Audio>().SetListenerVolume(1.0f);
        source->loop = true;
        source->Play();
        mixer.Render(world, 50, out);
        // Sound has to be present first, or the silence below could come from some other cause.
        ASSERT_GT(Peak(out), 0.0f) << silence.why;
        silence.apply();
        mixer.Render(world, 50, out);
        EXPECT_EQ(Peak(out), 0.0f) << silence.why;
    }
}

// What the mixer renders step after step joins into the clip itself, at the clip's own rate and at
// the source's pitch: the device hears each sound once, whole, without gaps or repeats.
TEST_F(AudioMixerTest, BlocksRenderedAfterEachFrameJoinIntoTheClip) {
    Listen();
    struct Case {
        int clipRate;
        float pitch;
    };
    for (const Case c : {Case{kRate, 1.0f}, Case{kRate / 2, 1.0f}, Case{kRate, 2.0f}}) {
        SCOPED_TRACE("clip at " + std::to_string(c.clipRate) + " Hz, pitch " + std::to_string(c.pitch));
        std::vector<float> ramp(static_cast<size_t>(c.clipRate / 4));  // a quarter of a second
        // Rises steadily from 0 to just under 0.9, so every position has its own level and a
        // skipped or repeated block shows up as a wrong value.
        for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.9f * static_cast<float>(i) / ramp.size();
        AudioSource* source = MakeSource(Clip(ramp, c.clipRate));
        source->pitch = c.pitch;
        source->Play();
        std::vector<float> heard;
        for (int frame = 0; frame < 24; ++frame) {
            // Render comes before Step, so the first block starts at the beginning of the clip;
            // stepping first would lose its first 750 frames.
            mixer.Render(world, 750, out);
            heard.insert(heard.end(), out.begin(), out.end());
            Step();
        }
        // Output frames for each clip sample: 1 for the plain case, 2 for the half-rate clip and
        // 0.5 at double pitch. The clips then last 12000, 12000 and 6000 frames, all within the
        // 18000 rendered.
        const double framesPerClipSample = static_cast<double>(kRate) / c.clipRate / c.pitch;
        const auto expectedFrames = static_cast<size_t>(ramp.size() * framesPerClipSample);
        // Frames 749 and 750 lie on either side of the first block boundary. For the half-rate
        // clip, frame 5000 is sample 2500 of 6000, so 0.9 * 2500 / 6000 = 0.375 is expected.
        for (size_t frame : {size_t{0}, size_t{749}, size_t{750}, size_t{5000}, expectedFrames - 2}) {
            const double at = frame / framesPerClipSample;
            EXPECT_NEAR(heard[2 * frame], 0.9 * at / ramp.size(), 1e-3) << "frame " << frame;
        }
        EXPECT_EQ(Peak(heard, 2 * (expectedFrames + 1)), 0.0f) << "the clip ends once";
        // The mixer renders the whole world, so the source is taken out before the next case adds
        // its own.
        source->gameObject().SetActive(false);
    }
}

TEST_F(AudioMixerTest, ACrowdOfShotsNeverClipsAndTheLevelComesBackAfterIt) {
    Listen();
    // 9600 samples, a fifth of a second.
    std::vector<float> shot(kRate / 5);
    for (size_t i = 0; i < shot.size(); ++i) shot[i] = 0.9f * std::sin(static_cast<float>(i) * 0.05f);
    auto clip = Clip(shot);
    std::vector<AudioSource*> guns;
    for (int i = 0; i < 40; ++i) guns.push_back(MakeSource(clip));
    for (AudioSource* gun : guns) {
        gun->PlayOneShot(clip);
        // Two shots on each of 40 sources make 80 equal waves in step, which add up to a peak of
        // about 72 before limiting.
        gun->PlayOneShot(clip);
    }
    mixer.Render(world, 750, out);
    EXPECT_LE(Peak(out), AudioMixer::kCeiling);
    EXPECT_GT(Peak(out), 0.5f) << "the crowd is loud, only held under the ceiling";

    // Once the crowd is gone, a single quiet tone plays at its own level again.
    for (int frame = 0; frame < 64; ++frame) {
        Step();
        // The shots end after about 13 of the 64 steps. Rendering goes on through the silence, so
        // the mixer has most of a second of output in which to return to its normal level.
        mixer.Render(world, 750, out);
        ASSERT_LE(Peak(out), AudioMixer::kCeiling);
    }
    AudioSource* tone = MakeSource(Constant(0.3f, kRate));
    tone->Play();
    mixer.Render(world, 750, out);
    // Looks at the last frame of the block; the tone must be back at 0.3 by then, not held down by
    // the earlier crowd.
    EXPECT_NEAR(out[2 * 749], 0.3f, 0.01f);
}

TEST_F(AudioMixerTest, BrokenSamplesBecomeSilenceNotNoise) {
    Listen();
    auto clip = Constant(0.25f, 100);
    std::vector<float> broken = {std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity()};
    // Overwrites samples 10 and 11 and leaves the others at 0.25.
    clip->SetData(broken, 10);
    AudioSource* source = MakeSource(clip);
    source->Play();
    mixer.Render(world, 100, out);
    // Tests each value by itself, since Peak would pass over a NaN.
    for (float sample : out) ASSERT_TRUE(std::isfinite(sample));
    EXPECT_FLOAT_EQ(out[2 * 50], 0.25f) << "the rest of the clip plays on";
}

}  // namespace
