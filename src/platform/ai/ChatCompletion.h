#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One message of a conversation; roles used are "user" and "assistant".
struct ChatMessage {
    std::string Role;
    std::string Content;
};

struct CreateChatCompletionRequest {
    std::string Model;
    std::vector<ChatMessage> Messages;
};

// One piece of a streamed reply: the first choice's delta holds the new text.
struct ChatCompletionDelta {
    std::string Role;
    std::string Content;
};
struct ChatCompletionChoice {
    ChatCompletionDelta Delta;
    int Index = 0;
    std::string FinishReason;  // empty until the last piece
};
struct CreateChatCompletionResponse {
    std::string Id;
    std::string Model;
    std::vector<ChatCompletionChoice> Choices;
};

// Lets the starter of a streamed completion stop it; a stopped stream calls nothing more.
class CancellationTokenSource {
public:
    CancellationTokenSource();

    void Cancel();
    bool IsCancellationRequested() const;
    // Runs `action` on Cancel(), or at once when already cancelled.
    void OnCancel(std::function<void()> action);

private:
    struct State {
        bool cancelled = false;
        std::vector<std::function<void()>> actions;
    };
    std::shared_ptr<State> state_;
};

struct AudioFile {
    std::vector<uint8_t> Data;
    std::string Name;  // the upload's file name, e.g. "audio.wav"
};
struct CreateAudioTranscriptionsRequest {
    AudioFile File;
    std::string Model;
    std::string Language;
};
struct CreateAudioResponse {
    std::string Text;
};

}  // namespace platform
