#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ai/AiClient.h"
#include "platform/core/Component.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"
#include "platform/ui/UiRect.h"

class NpcDialog;
class NpcInfo;
class TextToSpeech;
class WorldInfo;

// The conversation panel of one NPC: the player's lines go to the chat-completion service with a
// context made of fixed instructions, the world and the NPC's identity; the reply grows in a bubble as
// it streams and is spoken when complete. A reply ending in the marker ends the conversation 5 s later;
// Escape ends it at once. The context stays for the NPC's next conversation. A reply that breaks off
// keeps what arrived in its bubble, marked, and is neither spoken nor kept in the conversation.
class ChatTest : public platform::Component {
public:
    static constexpr const char* kModel = "gpt-3.5-turbo-0301";
    static constexpr const char* kEndMarker = "END_CONVO";
    static constexpr const char* kBrokenMarker = " [the reply broke off]";
    // The instructions that open the context message.
    static const char* const kInstructions;

    platform::Ref<platform::InputField> inputField;
    platform::Ref<platform::Button> button;
    platform::Ref<platform::ScrollView> scroll;
    std::string sent;      // bubble template for the player's lines
    std::string received;  // bubble template for the NPC's lines
    platform::Ref<NpcInfo> npcInfo;
    platform::Ref<WorldInfo> worldInfo;
    platform::Ref<NpcDialog> npcDialog;
    platform::Ref<TextToSpeech> textToSpeech;
    platform::UiEvent<> OnReplyReceived;  // the first piece of a reply arrived
    std::string response;
    bool isDone = true;
    platform::Ref<platform::UiRect> messageRect;
    float height = 0.0f;
    std::unique_ptr<platform::AiClient> openai;
    std::vector<platform::ChatMessage> messages;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Sends the input field's line.
    void SendReply();
    void SendReply(const std::string& input);
    void OnResponse(const std::vector<platform::CreateChatCompletionResponse>& responses);
    void OnComplete();
    // The stream failed or stopped before its end.
    void OnBroken();
    void EndConvo();
    // Adds a bubble for the message to the list and answers it (nullptr when it can't be made).
    platform::UiRect* AppendMessage(const platform::ChatMessage& message);

private:
    void FitContentAndScrollDown();
    // The reply bubble is finished: its height joins the list.
    void CloseReplyBubble();
};
