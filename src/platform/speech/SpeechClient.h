#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/async/Task.h"
#include "platform/speech/SignatureV4.h"

namespace platform {
class World;
}

namespace platform::speech {

inline constexpr const char* kEngineNeural = "neural";
inline constexpr const char* kOutputFormatMp3 = "mp3";

struct SynthesizeSpeechRequest {
    std::string Text;
    std::string Engine = kEngineNeural;
    std::string VoiceId;
    std::string OutputFormat = kOutputFormatMp3;
};

// Bytes read front to back in blocks.
class ByteStream {
public:
    explicit ByteStream(std::string bytes) : bytes_(std::move(bytes)) {}
    // Copies up to `count` bytes into `buffer`; 0 at the end.
    size_t Read(uint8_t* buffer, size_t count);

private:
    std::string bytes_;
    size_t position_ = 0;
};

struct SynthesizeSpeechResponse {
    std::shared_ptr<ByteStream> AudioStream;
    std::string ContentType;
};

// The speech-synthesis service's client, signing each request with the given credentials. The
// endpoint is the region's unless the World's SpeechSettings name another.
class SpeechClient {
public:
    SpeechClient(World& world, Credentials credentials, std::string region);

    // The audio of the text; a failure (no credentials, the service or the connection) arrives as
    // an exception.
    Task<SynthesizeSpeechResponse> SynthesizeSpeechAsync(SynthesizeSpeechRequest request);

private:
    World& world_;
    Credentials credentials_;
    std::string region_;
};

}  // namespace platform::speech
