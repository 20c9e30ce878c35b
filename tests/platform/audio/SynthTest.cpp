/*
 * Builds short sound descriptions in code, has them synthesized at 22050 samples a second, and
 * judges the resulting clips by measuring their samples. Loudness is read as the largest absolute
 * sample, pitch as the number of upward zero crossings in a stretch of time, and the effect of the
 * low-pass as the change between neighbouring samples. Each test makes its own layers and clips,
 * so the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"

using namespace platform;

namespace {

constexpr int kRate = 22050;

SynthLayer Layer(Waveform wave, float fromHz, float toHz, float decay) {
    SynthLayer layer;
    layer.wave = wave;
    layer.startHz = fromHz;
    layer.endHz = toHz;
    layer.decay = decay;
    return layer;
}

float Peak(const std::vector<float>& data) {
    float peak = 0.0f;
    for (float v : data) peak = std::max(peak, std::fabs(v));
    return peak;
}

// Upward zero crossings in [from, to) seconds: the pitch of a tone, in hertz, times the span.
int Crossings(const AudioClip& clip, double from, double to) {
    const auto& d = clip.Data();
    int count = 0;
    // The loop starts one past the first sample because it compares each sample with the one
    // before it. The end is held to the clip's size, so a span running past the clip is cut short.
    // Silence counts nothing, since a crossing needs a sample below zero followed by one at or
    // above it.
    const auto first = static_cast<size_t>(from * kRate);
    const auto last = std::min(d.size(), static_cast<size_t>(to * kRate));
    for (size_t i = first + 1; i < last; ++i) count += (d[i - 1] < 0.0f && d[i] >= 0.0f) ? 1 : 0;
    return count;
}

TEST(SynthTest, TheClipLastsUntilItsLastLayerEndsPlusTheTailAndPeaksWhereAsked) {
    // This layer ends last, at 0.3 + 0.01 + 0.04 + 0.2 = 0.55 s, against 0.1 s for the sine. The
    // tail of 0.25 s brings the clip to 0.8 s.
    SynthLayer late = Layer(Waveform::Triangle, 300, 300, 0.2f);
    late.delay = 0.3f;
    late.attack = 0.01f;
    late.hold = 0.04f;
    const SynthSound sound{"Chime", {Layer(Waveform::Sine, 440, 440, 0.1f), late}, 0.4f, 0.25f, 7};
    auto clip = Synthesize(sound, kRate);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "Chime");
    EXPECT_EQ(clip->Frequency(), kRate);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_NEAR(clip->Length(), 0.3f + 0.01f + 0.04f + 0.2f + 0.25f, 1.0f / kRate);
    EXPECT_NEAR(Peak(clip->Data()), 0.4f, 1e-6f);
    // The window opens at 0.56 s, just past the last layer's end at 0.55 s.
    EXPECT_EQ(Crossings(*clip, 0.56, clip->Length()), 0) << "the tail is silent";
    // At 300 Hz a tenth of a second holds about 30 crossings, so the bound leaves room for the
    // attack and the edges of the window.
    EXPECT_GT(Crossings(*clip, 0.3, 0.4), 20) << "the delayed layer sounds after its delay";
}

TEST(SynthTest, PitchGlidesFromItsStartToItsEnd) {
    SynthLayer falling = Layer(Waveform::Sine, 800, 200, 1.0f);
    falling.hold = 1.0f;  // full level throughout, so every crossing is clean
    auto clip = Synthesize({"Fall", {falling}, 0.5f, 0.0f, 1}, kRate);
    ASSERT_NE(clip, nullptr);
    // Evenly in octaves over the two seconds: 800 Hz at the start, 400 at the middle, 200 at the end.
    EXPECT_NEAR(Crossings(*clip, 0.0, 0.1), 78, 4);
    // A glide linear in hertz would be at 500 Hz here and give about 50 crossings, well outside
    // the tolerance.
    EXPECT_NEAR(Crossings(*clip, 0.95, 1.05), 40, 3);
    EXPECT_NEAR(Crossings(*clip, 1.9, 2.0), 20.5, 3);
}

TEST(SynthTest, NoiseFollowsItsSeedAndTheLowPassDarkensIt) {
    const SynthLayer hiss = Layer(Waveform::Noise, kRate, kRate, 0.2f);
    SynthLayer muffled = hiss;
    muffled.lowPassHz = 500.0f;
    auto a = Synthesize({"A", {hiss}, 0.5f, 0.0f, 3}, kRate);
    auto again = Synthesize({"A", {hiss}, 0.5f, 0.0f, 3}, kRate);
    auto other = Synthesize({"A", {hiss}, 0.5f, 0.0f, 4}, kRate);
    // The seed matches the first clip's, so the filter alone accounts for the difference in
    // roughness.
    auto dark = Synthesize({"B", {muffled}, 0.5f, 0.0f, 3}, kRate);
    EXPECT_EQ(a->Data(), again->Data());
    EXPECT_NE(a->Data(), other->Data());
    // Sample-to-sample change, against the level, is what a low-pass takes away.
    auto roughness = [](const AudioClip& clip) {
        const std::vector<float>& d = clip.Data();
        double change = 0.0;
        double level = 0.0;
        for (size_t i = 1; i < d.size(); ++i) {
            change += std::fabs(d[i] - d[i - 1]);
            level += std::fabs(d[i]);
        }
        // Dividing by the level makes the figure independent of how loud the clip is.
        return change / level;
    };
    EXPECT_LT(roughness(*dark), roughness(*a) * 0.6);
}

TEST(SynthTest, SoundsOfNoLengthOrWildNumbersGiveNoClipOrAFiniteOne) {
    EXPECT_EQ(Synthesize({"Empty", {}, 0.5f, 0.0f, 1}, kRate), nullptr);
    EXPECT_EQ(Synthesize({"Tone", {Layer(Waveform::Sine, 440, 440, 0.1f)}, 0.5f, 0.0f, 1}, 0), nullptr);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Every number here is unusable in its own way: not a number, negative, infinite or enormous.
    // The second layer is an ordinary one, so the sound still has something to play.
    SynthLayer wild = Layer(Waveform::Saw, nan, -50.0f, 1e9f);
    wild.attack = -1.0f;
    wild.level = std::numeric_limits<float>::infinity();
    wild.lowPassHz = nan;
    wild.wobbleHz = 5.0f;
    wild.wobbleDepth = nan;
    auto clip = Synthesize({"Wild", {wild, Layer(Waveform::Square, 220, 220, 0.05f)}, nan, 1e9f, 1}, kRate);
    ASSERT_NE(clip, nullptr);
    EXPECT_LE(clip->Length(), 30.0f + 1.0f / kRate) << "no sound effect runs longer than half a minute";
    for (float v : clip->Data()) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
