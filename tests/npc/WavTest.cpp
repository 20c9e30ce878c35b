/*
 * Checks the bytes that SaveWav builds from a clip, its conversion of float samples to 16 bits,
 * its handling of folders, and the trimming of silence. Save returns the complete WAV data, a 44
 * byte header followed by the samples, and the small readers below pick header fields out at fixed
 * offsets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "npc/voice/SaveWav.h"
#include "platform/audio/AudioClip.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

// Lowest byte first, as WAV stores its numbers. The bytes are widened before the shift, because
// shifting a high byte by 24 could overflow a signed int. The index is not checked, so tests
// assert the size beforehand.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16At(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
std::string AsciiAt(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

// The values are interleaved by channel, and their number should divide evenly: 4 values on 2
// channels make 2 frames.
std::shared_ptr<AudioClip> ClipOf(const std::vector<float>& values, int channels, int rate) {
    auto clip = AudioClip::Create("clip", static_cast<int>(values.size()) / channels, channels, rate);
    clip->SetData(values, 0);
    return clip;
}

class WavTest : public test_support::WorldFixture {};

TEST_F(WavTest, FiveSecondsOfMonoAt44100HzMakeTheDocumentedHeader) {
    auto clip = AudioClip::Create("Microphone", 5 * 44100, 1, 44100);
    const std::vector<uint8_t> wav = SaveWav::Save("output.wav", *clip);

    ASSERT_EQ(wav.size(), 441044u);
    EXPECT_EQ(AsciiAt(wav, 0), "RIFF");
    // The RIFF size leaves out the first 8 bytes, the tag and the size itself: 441044 - 8.
    EXPECT_EQ(U32At(wav, 4), 441036u);
    EXPECT_EQ(AsciiAt(wav, 8), "WAVE");
    EXPECT_EQ(AsciiAt(wav, 12), "fmt ");
    EXPECT_EQ(U32At(wav, 16), 16u);
    EXPECT_EQ(U16At(wav, 20), 1u);
    EXPECT_EQ(U16At(wav, 22), 1u);
    EXPECT_EQ(U32At(wav, 24), 44100u);
    // Bytes per second: 44100 frames of one 2 byte sample.
    EXPECT_EQ(U32At(wav, 28), 88200u);
    EXPECT_EQ(U16At(wav, 32), 2u);
    EXPECT_EQ(U16At(wav, 34), 16u);
    EXPECT_EQ(AsciiAt(wav, 36), "data");
    EXPECT_EQ(U32At(wav, 40), 441000u);
}

TEST_F(WavTest, StereoSamplesKeepTheirInterleavedOrderAndTheFormatCountsBothChannels) {
    auto clip = ClipOf({1.0f, -1.0f, 0.5f, 0.0f}, 2, 8000);
    const std::vector<uint8_t> wav = SaveWav::Save("two", *clip);

    ASSERT_EQ(wav.size(), 44u + 8u);
    EXPECT_EQ(U16At(wav, 22), 2u);
    EXPECT_EQ(U32At(wav, 28), 8000u * 2 * 2);
    EXPECT_EQ(U16At(wav, 32), 4u);
    EXPECT_EQ(U32At(wav, 40), 8u);
    const std::vector<uint8_t> data(wav.begin() + 44, wav.end());
    // 32767 is 0x7FFF, -32767 is 0x8001 and 16383 is 0x3FFF, each written with the low byte first.
    EXPECT_EQ(data, (std::vector<uint8_t>{0xFF, 0x7F, 0x01, 0x80, 0xFF, 0x3F, 0x00, 0x00}));
}

TEST(WavSample, ScalesTruncatesAndKeepsTheLow16Bits) {
    const float inf = std::numeric_limits<float>::infinity();
    // A sample is multiplied by 32767 and cut off towards zero, so 0.5 gives 16383.5 and then
    // 16383, and -0.5 gives -16383. A sample of 2.0 gives 65534, or 0xFFFE, which reads as -2 in
    // 16 signed bits.
    const struct {
        float sample;
        int16_t expected;
    } cases[] = {
        {1.0f, 32767},   {-1.0f, -32767}, {0.5f, 16383},  {-0.5f, -16383}, {0.0f, 0},
        {0.00001f, 0},   {inf, 0},        {-inf, 0},      {std::nanf(""), 0},
        {2.0f, -2},      // 65534 wraps
        {1e10f, 0},      // beyond 32 bits, like an infinity
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaveWav::ToPcm16(c.sample), c.expected) << "sample " << c.sample;
    }
}

TEST_F(WavTest, TheNameGetsItsEndingAndOnlyTheFolderIsCreated) {
    auto clip = ClipOf({0.25f}, 1, 44100);
    const std::filesystem::path root = world.PersistentDataPath();

    SaveWav::Save("recordings/Question.WAV", *clip);
    SaveWav::Save("takes/answer", *clip);

    // The parent folders appear below the data path, but no file does, whether looked up with the
    // given ending or an added one.
    EXPECT_TRUE(std::filesystem::is_directory(root / "recordings"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "takes"));
    EXPECT_FALSE(std::filesystem::exists(root / "recordings" / "Question.WAV"));
    EXPECT_FALSE(std::filesystem::exists(root / "recordings" / "Question.WAV.wav"));
    EXPECT_FALSE(std::filesystem::exists(root / "takes" / "answer.wav"));
}

TEST_F(WavTest, TrimmingSilenceDropsQuietEndsButKeepsQuietValuesInside) {
    // The first value beyond 0.1 is at index 2 and the last at index 4, as -0.6 counts by its
    // size. Everything between them stays, including the 0.0.
    auto trimmed = SaveWav::TrimSilence({0.0f, 0.01f, 0.5f, 0.0f, -0.6f, 0.02f, 0.0f}, 0.1f, 1, 16000);
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->Name(), "TempClip");
    EXPECT_EQ(trimmed->Frequency(), 16000);
    EXPECT_EQ(trimmed->Data(), (std::vector<float>{0.5f, 0.0f, -0.6f}));

    // A lone loud first value: the search from the end stops before index 0 and keeps it.
    auto single = SaveWav::TrimSilence({0.9f, 0.0f, 0.0f}, 0.1f, 1, 16000);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->Data(), (std::vector<float>{0.9f}));

    // No value goes beyond the threshold, so there is no clip to return and callers must expect
    // null.
    EXPECT_EQ(SaveWav::TrimSilence({0.0f, 0.05f, -0.05f}, 0.1f, 1, 16000), nullptr);
}

TEST_F(WavTest, TrimmingAStereoClipPadsAnUnfinishedFrame) {
    // The loud part runs from 0.7 to 0.9, three values, one short of two stereo frames. A closing
    // 0.0 fills the second frame.
    auto clip = ClipOf({0.0f, 0.0f, 0.7f, 0.8f, 0.9f, 0.0f}, 2, 22050);
    auto trimmed = SaveWav::TrimSilence(*clip, 0.1f);
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->Channels(), 2);
    EXPECT_EQ(trimmed->Samples(), 2);
    EXPECT_EQ(trimmed->Data(), (std::vector<float>{0.7f, 0.8f, 0.9f, 0.0f}));
}

}  // namespace
