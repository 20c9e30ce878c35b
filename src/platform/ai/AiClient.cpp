/*
 * Talks to the AI service over HTTP in two ways: a streamed chat completion reported through
 * callbacks, and a transcription awaited as a coroutine. For a chat, arriving bytes go through the
 * event splitter and ParseChunk into the stream's growing list, which the listener receives; the
 * end of the request then picks onComplete or onBroken. The client's list owns the streams, while
 * the HTTP and cancel callbacks hold weak pointers and check `alive` before they act. The
 * cancellation token at the end keeps its state in a shared block, so a copy handed to the client
 * reacts to the caller's Cancel().
 */
#include "platform/ai/AiClient.h"

#include <random>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/ai/AiSettings.h"
#include "platform/ai/ServerSentEvents.h"
#include "platform/core/World.h"
#include "platform/http/Http.h"

namespace platform {

namespace {

constexpr size_t kQuotedBodyLimit = 500;

// What the service said about a failure, short enough for a log line.
std::string FailureText(const HttpResponse& response) {
    std::string text = response.error;
    if (!response.body.empty()) {
        // The limit counts bytes: a 620-byte body is quoted as its first 500 bytes followed by
        // "...".
        text.append(": ").append(response.body.substr(0, kQuotedBodyLimit));
        if (response.body.size() > kQuotedBodyLimit) text.append("...");
    }
    return text;
}

// A missing, null or non-string member reads as empty text, so a piece with "finish_reason": null
// does not count as the end of the stream.
std::string StringField(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Tolerates gaps: without a choices array the list stays empty, entries that are not objects are
// skipped, and a choice without an integer index keeps 0.
CreateChatCompletionResponse ParseChunk(const nlohmann::json& json) {
    CreateChatCompletionResponse response;
    response.Id = StringField(json, "id");
    response.Model = StringField(json, "model");
    auto choices = json.find("choices");
    if (choices == json.end() || !choices->is_array()) return response;
    for (const nlohmann::json& c : *choices) {
        if (!c.is_object()) continue;
        ChatCompletionChoice choice;
        auto index = c.find("index");
        if (index != c.end() && index->is_number_integer()) choice.Index = index->get<int>();
        choice.FinishReason = StringField(c, "finish_reason");
        auto delta = c.find("delta");
        if (delta != c.end() && delta->is_object()) {
            choice.Delta.Role = StringField(*delta, "role");
            choice.Delta.Content = StringField(*delta, "content");
        }
        response.Choices.push_back(std::move(choice));
    }
    return response;
}

// Not from the World's random source: an upload must not shift the game's own random sequence.
std::string MultipartBoundary() {
    static const char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device device;
    // Both ends are included: 0 to 35 covers the 36 characters and leaves out the array's closing
    // null.
    std::uniform_int_distribution<int> pick(0, 35);
    std::string boundary = "----GameFormBoundary";
    for (int i = 0; i < 24; ++i) boundary.push_back(kAlphabet[pick(device)]);
    return boundary;
}

void AppendField(std::string& body, const std::string& boundary, const std::string& name, const std::string& value) {
    body.append("--").append(boundary).append("\r\n");
    // The empty line made by the double line break separates the part's header from its value.
    body.append("Content-Disposition: form-data; name=\"").append(name).append("\"\r\n\r\n");
    body.append(value).append("\r\n");
}

// The upload's file name goes into a quoted header: keep it to characters that can't break out of it.
std::string SafeFileName(const std::string& name) {
    std::string safe;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_';
        // Replaces byte by byte: "my clip.wav" becomes "my_clip.wav", and a letter that takes two
        // bytes in UTF-8 becomes two underscores.
        safe.push_back(plain ? c : '_');
    }
    return safe.empty() ? std::string("audio") : safe;
}

}  // namespace

// One stream in flight. Its callbacks reach the caller only while `alive` (the client exists and the
// token was not cancelled).
struct AiClient::Stream {
    bool alive = true;
    // Set when the HTTP request ends, even if the stream was stopped before; it keeps an ended
    // request from being cancelled.
    bool finished = false;
    bool reachedEnd = false;  // "[DONE]" or a finish reason came
    uint64_t requestId = 0;
    ServerSentEvents events;
    std::vector<CreateChatCompletionResponse> responses;
    ResponsesCallback onResponse;
    std::function<void()> onComplete;
    std::function<void()> onBroken;
};

AiClient::AiClient(World& world) : world_(world) {}

AiClient::~AiClient() {
    Http* http = world_.FindService<Http>();
    for (auto& stream : streams_) {
        if (!stream->alive) continue;
        // Cleared before Cancel, so a completion that arrives because of it finds a stopped stream
        // and calls nothing.
        stream->alive = false;
        if (http && !stream->finished) http->Cancel(stream->requestId);
    }
}

void AiClient::CreateChatCompletionAsync(CreateChatCompletionRequest request, ResponsesCallback onResponse,
                                         std::function<void()> onComplete, CancellationTokenSource token,
                                         std::function<void()> onBroken) {
    const AiSettings& settings = world_.GetService<AiSettings>();
    if (settings.apiKey.empty()) {
        world_.GetLog().Error("Chat completion skipped: the service key is not set (GAME_AI_API_KEY).");
        return;
    }
    if (token.IsCancellationRequested()) return;

    nlohmann::json messages = nlohmann::json::array();
    for (const ChatMessage& m : request.Messages) messages.push_back({{"role", m.Role}, {"content", m.Content}});
    const nlohmann::json body = {{"model", request.Model}, {"messages", messages}, {"stream", true}};

    // Ended and stopped streams are dropped here, when the next one starts, so the list does not
    // grow with each chat.
    std::erase_if(streams_, [](const std::shared_ptr<Stream>& s) { return s->finished || !s->alive; });
    auto stream = std::make_shared<Stream>();
    stream->onResponse = std::move(onResponse);
    stream->onComplete = std::move(onComplete);
    stream->onBroken = std::move(onBroken);
    streams_.push_back(stream);

    HttpRequest http;
    http.method = "POST";
    http.url = settings.baseUrl + "/chat/completions";
    http.headers = {{"Authorization", "Bearer " + settings.apiKey},
                    {"Content-Type", "application/json"},
                    {"Accept", "text/event-stream"}};
    http.body = body.dump();
    http.timeoutSeconds = 120.0;
    // The callbacks must not own the stream: once the client or the list lets go of it, lock()
    // gives null and they do nothing. They take the World rather than `this`, since they can
    // outlast the client.
    std::weak_ptr<Stream> weak = stream;
    World* world = &world_;
    http.onChunk = [weak, world](std::string_view chunk) {
        auto s = weak.lock();
        if (!s || !s->alive) return;
        for (const std::string& data : s->events.Feed(chunk)) {
            // The end marker is not JSON, so it has to be caught before the parser.
            if (data == "[DONE]") {
                s->reachedEnd = true;
                continue;
            }
            nlohmann::json json = nlohmann::json::parse(data, nullptr, false);
            if (json.is_discarded() || !json.is_object()) {
                world->GetLog().Error("Chat completion: a streamed piece is not JSON and was skipped.");
                continue;
            }
            s->responses.push_back(ParseChunk(json));
            for (const ChatCompletionChoice& choice : s->responses.back().Choices) {
                if (!choice.FinishReason.empty()) s->reachedEnd = true;
            }
            // Passes the whole list, not just the newest piece: after the third piece the listener
            // gets three responses and can rebuild the reply from them.
            if (s->onResponse) s->onResponse(s->responses);
            if (!s->alive) return;  // the listener stopped the stream
        }
    };
    stream->requestId = world_.GetService<Http>().Send(std::move(http), [weak, world](const HttpResponse& response) {
        // The locked pointer keeps the stream in existence through the callbacks below, even if
        // one of them destroys the client or starts another chat, which clears stopped streams
        // from the list.
        auto s = weak.lock();
        if (!s) return;
        s->finished = true;
        if (!s->alive) return;
        // Cleared before the callbacks, so a Cancel() made from inside one finds nothing left to
        // stop.
        s->alive = false;
        // A successful HTTP result is not enough: a connection that closes cleanly after half a
        // reply has seen no end marker or finish reason and counts as broken.
        if (response.result != HttpResult::Success || !s->reachedEnd) {
            world->GetLog().Error(response.result != HttpResult::Success
                                      ? "Chat completion failed: " + FailureText(response)
                                      : std::string("Chat completion failed: the stream stopped before its end."));
            if (s->onBroken) s->onBroken();
            return;
        }
        if (s->onComplete) s->onComplete();
    });

    // Registered after Send because the action needs requestId. If the token was cancelled in the
    // meantime, OnCancel runs the action at once.
    token.OnCancel([weak, world] {
        auto s = weak.lock();
        if (!s || !s->alive) return;
        s->alive = false;
        if (!s->finished) {
            if (Http* http = world->FindService<Http>()) http->Cancel(s->requestId);
        }
    });
}

// Builds the multipart body by hand (file, model, optional language), awaits the answer and takes
// its "text" member. The request is taken by value, so the coroutine keeps its own copy.
Task<CreateAudioResponse> AiClient::CreateAudioTranscription(CreateAudioTranscriptionsRequest request) {
    const AiSettings& settings = world_.GetService<AiSettings>();
    if (settings.apiKey.empty()) {
        throw std::runtime_error("Transcription skipped: the service key is not set (GAME_AI_API_KEY).");
    }
    const std::string boundary = MultipartBoundary();
    std::string body;
    body.append("--").append(boundary).append("\r\n");
    body.append("Content-Disposition: form-data; name=\"file\"; filename=\"")
        .append(SafeFileName(request.File.Name))
        .append("\"\r\nContent-Type: audio/wav\r\n\r\n");
    body.append(request.File.Data.begin(), request.File.Data.end());
    body.append("\r\n");
    AppendField(body, boundary, "model", request.Model);
    if (!request.Language.empty()) AppendField(body, boundary, "language", request.Language);
    // The two dashes after the boundary mark the last delimiter and close the body.
    body.append("--").append(boundary).append("--\r\n");

    HttpRequest http;
    http.method = "POST";
    http.url = settings.baseUrl + "/audio/transcriptions";
    http.headers = {{"Authorization", "Bearer " + settings.apiKey},
                    {"Content-Type", "multipart/form-data; boundary=" + boundary}};
    http.body = std::move(body);
    Http& client = world_.GetService<Http>();
    const HttpResponse response = co_await client.SendAsync(std::move(http));

    if (response.result != HttpResult::Success) {
        throw std::runtime_error("Transcription failed: " + FailureText(response));
    }
    // Parsing without exceptions lets malformed JSON and an answer without text end in the same
    // error below.
    const nlohmann::json json = nlohmann::json::parse(response.body, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("text") || !json["text"].is_string()) {
        throw std::runtime_error("Transcription failed: the answer has no text.");
    }
    CreateAudioResponse result;
    result.Text = json["text"].get<std::string>();
    co_return result;
}

CancellationTokenSource::CancellationTokenSource() : state_(std::make_shared<State>()) {}

void CancellationTokenSource::Cancel() {
    if (state_->cancelled) return;
    // Set before the actions run, so a nested Cancel() returns at once and an action registered
    // meanwhile runs directly instead of being stored.
    state_->cancelled = true;
    // Moved to a local list, so the loop does not depend on the shared state and the actions, with
    // what they capture, are released when it ends.
    auto actions = std::move(state_->actions);
    for (auto& action : actions) action();
}

bool CancellationTokenSource::IsCancellationRequested() const { return state_->cancelled; }

void CancellationTokenSource::OnCancel(std::function<void()> action) {
    if (state_->cancelled) {
        action();
        return;
    }
    state_->actions.push_back(std::move(action));
}

}  // namespace platform
