/*
 * Turns MP3 bytes into an AudioClip through libmpg123. DecodeMp3File checks and reads the file,
 * then hands its bytes to DecodeMp3, which feeds them to the decoder, gathers 16-bit samples and
 * scales them to floats for the clip. A failure returns a null clip with a message, and a success
 * leaves the message empty.
 */
#include "platform/audio/Mp3Decoder.h"

#include <mpg123.h>

#include <fstream>
#include <mutex>

#include "platform/audio/AudioClip.h"

namespace platform {

namespace {

constexpr uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;

// Frees the decoder on each return path of DecodeMp3, with close before delete because delete ends
// the handle's life.
struct Handle {
    mpg123_handle* mh = nullptr;
    ~Handle() {
        if (mh) {
            mpg123_close(mh);
            mpg123_delete(mh);
        }
    }
};

void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

Mp3Result DecodeMp3(const std::vector<uint8_t>& bytes, const std::string& clipName) {
    if (bytes.empty()) return {nullptr, "the MP3 data is empty"};
    InitLibrary();
    int err = MPG123_OK;
    Handle handle;
    handle.mh = mpg123_new(nullptr, &err);
    if (!handle.mh) return {nullptr, std::string("the MP3 decoder could not start: ") + mpg123_plain_strerror(err)};
    mpg123_handle* mh = handle.mh;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Decode to 16-bit samples at the stream's own rate and channel count.
    mpg123_format_none(mh);
    // With the formats cleared, signed 16-bit is allowed again at each rate the library lists; the
    // cast to int16_t below relies on that encoding.
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(mh) != MPG123_OK) return {nullptr, std::string("the MP3 decoder could not open: ") + mpg123_strerror(mh)};

    std::vector<int16_t> pcm;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    std::vector<unsigned char> out(16384);
    const unsigned char* input = bytes.data();
    size_t inputSize = bytes.size();
    for (;;) {
        size_t produced = 0;
        const int result = mpg123_decode(mh, input, inputSize, out.data(), out.size(), &produced);
        input = nullptr;  // the whole stream was fed in the first call
        inputSize = 0;
        // rate and channels stay 0 until this report arrives, so the check after the loop can tell
        // that no MP3 audio was found.
        if (result == MPG123_NEW_FORMAT) {
            mpg123_getformat(mh, &rate, &channels, &encoding);
        }
        if (produced > 0) {
            const auto* samples = reinterpret_cast<const int16_t*>(out.data());
            pcm.insert(pcm.end(), samples, samples + produced / sizeof(int16_t));
        }
        if (result == MPG123_ERR) return {nullptr, std::string("the MP3 data is damaged: ") + mpg123_strerror(mh)};
        // No input follows the first call, so a request for more means the stream is used up and
        // counts as a normal end.
        if (result == MPG123_NEED_MORE || result == MPG123_DONE) break;
    }
    if (pcm.empty() || rate <= 0 || channels <= 0) return {nullptr, "the data holds no MP3 audio"};
    // Samples are interleaved: 88200 of them in 2 channels make 44100 frames. The division drops
    // an incomplete last frame.
    const int frames = static_cast<int>(pcm.size() / static_cast<size_t>(channels));
    auto clip = AudioClip::Create(clipName, frames, channels, static_cast<int>(rate));
    if (!clip) return {nullptr, "the MP3 audio has an unsupported size or format"};
    std::vector<float> data(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    // -32768 becomes -1.0 and 16384 becomes 0.5; the top value 32767 stays just under 1.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(pcm[i]) / 32768.0f;
    clip->SetData(data, 0);
    return {clip, ""};
}

Mp3Result DecodeMp3File(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {nullptr, "no file at \"" + path.string() + "\""};
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return {nullptr, "the file \"" + path.string() + "\" could not be read"};
    if (size == 0) return {nullptr, "the file \"" + path.string() + "\" is empty"};
    if (size > kMaxFileBytes) return {nullptr, "the file \"" + path.string() + "\" is too large"};
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        return {nullptr, "the file \"" + path.string() + "\" could not be read"};
    }
    // The clip takes the file name without folder or extension: "sounds/hit.mp3" gives "hit".
    Mp3Result result = DecodeMp3(bytes, path.stem().string());
    if (!result.clip) result.error = std::string("\"").append(path.string()).append("\": ").append(result.error);
    return result;
}

}  // namespace platform
