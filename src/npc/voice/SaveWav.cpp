/*
 * Save() converts a clip's float samples to 16-bit values behind a 44-byte header that is filled
 * in last, when the sizes are known. The TrimSilence() overloads all end in the six-argument one,
 * which cuts quiet values from both ends and builds a new clip. The small helpers write header
 * fields at fixed offsets into a buffer that must already be large enough.
 */
#include "npc/voice/SaveWav.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "platform/audio/AudioClip.h"
#include "platform/core/World.h"
#include "platform/data/Files.h"
#include "platform/log/Log.h"

namespace {

// WAV numbers are little-endian: 44100 is 0xAC44 and is stored as 44 AC.
void PutU16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// The low half goes first, so 88200 (0x00015888) becomes 88 58 01 00.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    PutU16(out, at, value & 0xFFFF);
    PutU16(out, at + 2, value >> 16);
}

// The array size of 5 admits four-letter literals with their terminator, which is not written.
void PutAscii(std::vector<uint8_t>& out, size_t at, const char (&text)[5]) {
    for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(text[i]);
}

bool EndsWithWav(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ending = name.substr(name.size() - 4);
    // Lowercasing a copy lets "Take.WAV" pass while the name keeps its case. The unsigned char
    // parameter matters because tolower is undefined for negative values.
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending == ".wav";
}

// Without a current world this does nothing, and a failure is just logged, so Save() still returns
// its bytes.
void CreateFolderFor(const std::string& filename) {
    platform::World* world = platform::World::Current();
    if (!world) return;
    const std::filesystem::path folder = (world->PersistentDataPath() / filename).parent_path();
    std::error_code error;
    if (!platform::Files::CreateDirectories(folder, &error)) {
        world->GetLog().Error("Could not create the folder for " + filename + ": " + error.message());
    }
}

}  // namespace

int16_t SaveWav::ToPcm16(float sample) {
    // For example, 0.5 gives 16383.5 and is cut to 16383, while -1 gives -32767. The range check
    // comes before the cast because converting an out-of-range float to an integer is undefined.
    const float scaled = sample * 32767.0f;
    // Out of the 32-bit range (and for infinities and NaN) the conversion has always given 0.
    if (!std::isfinite(scaled) || scaled >= 2147483648.0f || scaled < -2147483648.0f) return 0;
    const auto whole = static_cast<int32_t>(scaled);
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(whole) & 0xFFFFu));
}

std::vector<uint8_t> SaveWav::Save(std::string filename, const platform::AudioClip& clip) {
    if (!EndsWithWav(filename)) filename.append(".wav");
    CreateFolderFor(filename);

    const std::vector<float>& samples = clip.Data();
    const auto channels = static_cast<uint32_t>(clip.Channels());
    const auto rate = static_cast<uint32_t>(clip.Frequency());

    // Reserves the header as zeros so samples can be appended right behind it.
    std::vector<uint8_t> bytes(HEADER_SIZE, 0);
    bytes.reserve(HEADER_SIZE + samples.size() * 2);
    for (float sample : samples) {
        const auto value = static_cast<uint16_t>(ToPcm16(sample));
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    }

    const auto dataSize = static_cast<uint32_t>(samples.size() * 2);
    PutAscii(bytes, 0, "RIFF");
    // The RIFF size leaves out the first 8 bytes: 100 samples make 44 + 200 = 244 bytes, so 236 is
    // stored.
    PutU32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
    PutAscii(bytes, 8, "WAVE");
    PutAscii(bytes, 12, "fmt ");
    // The format block is 16 bytes long, and the 1 after it marks uncompressed PCM.
    PutU32(bytes, 16, 16);
    PutU16(bytes, 20, 1);
    PutU16(bytes, 22, channels);
    PutU32(bytes, 24, rate);
    // Bytes per second, at 2 bytes per value: 44100 Hz stereo gives 176400, and the next field,
    // the size of one frame, is 4.
    PutU32(bytes, 28, rate * channels * 2);
    PutU16(bytes, 32, channels * 2);
    PutU16(bytes, 34, 16);
    PutAscii(bytes, 36, "data");
    PutU32(bytes, 40, dataSize);
    return bytes;
}

// The samples are passed by value, so trimming works on a copy and the source clip is unchanged.
std::shared_ptr<platform::AudioClip> SaveWav::TrimSilence(const platform::AudioClip& clip, float min) {
    return TrimSilence(clip.Data(), min, clip.Channels(), clip.Frequency(), false, false);
}

std::shared_ptr<platform::AudioClip> SaveWav::TrimSilence(std::vector<float> samples, float min, int channels,
                                                          int hz) {
    return TrimSilence(std::move(samples), min, channels, hz, false, false);
}

std::shared_ptr<platform::AudioClip> SaveWav::TrimSilence(std::vector<float> samples, float min, int channels,
                                                          int hz, bool /*_3D*/, bool /*stream*/) {
    const auto loud = [min](float s) { return std::fabs(s) > min; };
    // If nothing is loud, this is the end of the list and the erase empties it.
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    samples.erase(samples.begin(), first);

    // The empty case is handled apart because size() - 1 would wrap around.
    size_t last = samples.empty() ? 0 : samples.size() - 1;
    while (last > 0 && !loud(samples[last])) --last;
    // With min 0.1, the values 0, 0.5, 0, 0 first lose the leading 0; last then moves from 2 to 0
    // and just 0.5 remains.
    if (!samples.empty()) samples.resize(last + 1);

    // Channels are tested before the division, so it never divides by zero. The limit leaves room
    // for rounding up by one frame and still fitting an int.
    if (samples.empty() || channels < 1 || samples.size() / static_cast<size_t>(channels) >= 0x7FFFFFFF) {
        platform::Debug::LogError("TrimSilence: nothing above the silence level is left, or the clip is unusable.");
        return nullptr;
    }
    // Trimming works on single values, so a multi-channel clip may end inside a frame: pad it with silence.
    const size_t frames = (samples.size() + static_cast<size_t>(channels) - 1) / static_cast<size_t>(channels);
    // Five values in two channels round up to 3 frames, so one zero is added to make six.
    samples.resize(frames * static_cast<size_t>(channels), 0.0f);
    auto clip = platform::AudioClip::Create("TempClip", static_cast<int>(frames), channels, hz);
    if (!clip) {
        platform::Debug::LogError("TrimSilence: a clip of " + std::to_string(frames) + " frames, " +
                                  std::to_string(channels) + " channels at " + std::to_string(hz) +
                                  " Hz can't be made.");
        return nullptr;
    }
    clip->SetData(samples, 0);
    return clip;
}
