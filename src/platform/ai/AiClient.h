#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ai/ChatCompletion.h"
#include "platform/async/Task.h"

namespace platform {

class World;

// The client of the chat-completion and transcription service, with the World's AiSettings (the
// default settings). Its callbacks and results arrive on the main thread. Destroying the client stops
// its streams: their callbacks are not called any more.
class AiClient {
public:
    using ResponsesCallback = std::function<void(const std::vector<CreateChatCompletionResponse>&)>;

    explicit AiClient(World& world);
    ~AiClient();
    AiClient(const AiClient&) = delete;
    AiClient& operator=(const AiClient&) = delete;

    // One streamed chat completion. `onResponse` hears every piece received so far, in order, each
    // time one arrives; `onComplete` runs once when the stream has reached its end (the "[DONE]" event
    // or a piece with a finish reason). A stream that fails or stops before its end is logged and
    // calls `onBroken` instead, whether or not pieces had arrived.
    void CreateChatCompletionAsync(CreateChatCompletionRequest request, ResponsesCallback onResponse,
                                   std::function<void()> onComplete, CancellationTokenSource token,
                                   std::function<void()> onBroken = {});

    // One transcription of an uploaded audio file; a failure arrives as an exception.
    Task<CreateAudioResponse> CreateAudioTranscription(CreateAudioTranscriptionsRequest request);

private:
    struct Stream;
    World& world_;
    std::vector<std::shared_ptr<Stream>> streams_;
};

}  // namespace platform
