/*
 * Turns text into audio through one signed HTTP POST. SynthesizeSpeechAsync checks the
 * credentials, picks the endpoint, builds the JSON body, signs it through SignatureV4 and awaits
 * the World's Http service; the body of the answer is then handed out as a ByteStream. An
 * unsuccessful response becomes an exception, to which FailureText adds the service's own message
 * when the body looks like JSON.
 */
#include "platform/speech/SpeechClient.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/World.h"
#include "platform/http/Http.h"
#include "platform/speech/SpeechSettings.h"

namespace platform::speech {

namespace {

constexpr const char* kService = "polly";
constexpr const char* kSpeechPath = "/v1/speech";
constexpr size_t kQuotedBodyLimit = 500;

// "https://host:port/base" → "host:port" and "/base" (the part before the speech path).
void SplitUrl(const std::string& url, std::string& host, std::string& basePath) {
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    const size_t slash = url.find('/', start);
    host = url.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    basePath = slash == std::string::npos ? std::string() : url.substr(slash);
    while (!basePath.empty() && basePath.back() == '/') basePath.pop_back();
}

std::string FailureText(const HttpResponse& response) {
    std::string text = response.error;
    // The service answers errors in JSON; audio bytes are not worth quoting.
    if (!response.body.empty() && response.body.front() == '{') {
        // Quoting at most 500 bytes bounds the length of the exception's message.
        text.append(": ").append(response.body.substr(0, kQuotedBodyLimit));
    }
    return text;
}

}  // namespace

// position_ never passes bytes_.size(), so the subtraction can't wrap. With 10 bytes, reads of 4
// return 4, 4, 2 and then 0.
size_t ByteStream::Read(uint8_t* buffer, size_t count) {
    const size_t n = std::min(count, bytes_.size() - position_);
    if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

SpeechClient::SpeechClient(World& world, Credentials credentials, std::string region)
    : world_(world), credentials_(std::move(credentials)), region_(std::move(region)) {}

// The request is taken by value because a coroutine can outlive the caller's argument.
Task<SynthesizeSpeechResponse> SpeechClient::SynthesizeSpeechAsync(SynthesizeSpeechRequest request) {
    if (credentials_.accessKeyId.empty() || credentials_.secretAccessKey.empty()) {
        throw std::runtime_error(
            "Speech synthesis skipped: the credentials are not set (GAME_SPEECH_ACCESS_KEY_ID, "
            "GAME_SPEECH_SECRET_ACCESS_KEY).");
    }
    // Looked up on each call, so a changed endpoint applies from the next request on.
    const std::string configured = world_.GetService<SpeechSettings>().endpoint;
    const std::string endpoint =
        configured.empty() ? "https://polly." + region_ + ".amazonaws.com" : configured;
    std::string host;
    std::string basePath;
    SplitUrl(endpoint, host, basePath);

    const nlohmann::json body = {{"Engine", request.Engine},
                                 {"OutputFormat", request.OutputFormat},
                                 {"Text", request.Text},
                                 {"VoiceId", request.VoiceId}};
    SignedRequest signedRequest;
    signedRequest.method = "POST";
    signedRequest.path = basePath + kSpeechPath;
    // Serialized once: the same bytes are signed and sent, as a body differing by one character
    // would not match the signature.
    signedRequest.payload = body.dump();
    // One timestamp serves the signed header, the sent header and the scope; reading the clock
    // again could give another second and break the signature.
    const std::string amzDate = SignatureV4::AmzDate();
    signedRequest.headers = {{"content-type", "application/json"}, {"host", host}, {"x-amz-date", amzDate}};

    HttpRequest http;
    http.method = "POST";
    http.url = endpoint + kSpeechPath;
    http.headers = {{"Content-Type", "application/json"},
                    {"X-Amz-Date", amzDate},
                    {"Authorization", SignatureV4::Authorization(signedRequest, credentials_, region_, kService, amzDate)}};
    http.body = signedRequest.payload;
    Http& client = world_.GetService<Http>();
    HttpResponse response = co_await client.SendAsync(std::move(http));

    if (response.result != HttpResult::Success) {
        throw std::runtime_error("Speech synthesis failed: " + FailureText(response));
    }
    SynthesizeSpeechResponse result;
    result.ContentType = "audio/mpeg";
    // The body is moved into the stream, which the shared pointer keeps alive after the response
    // is gone.
    result.AudioStream = std::make_shared<ByteStream>(std::move(response.body));
    co_return result;
}

}  // namespace platform::speech
