/*
 * Carries an NPC chat from the typed line to the finished reply. Start puts the context at
 * messages[0]; SendReply appends the player's line, sends the whole history and draws the line's
 * bubble. While the answer streams in, OnResponse redraws one bubble, and OnComplete or OnBroken
 * closes it. isDone tells these callbacks whether a reply bubble is open (false) or still has to
 * be made (true), and height is the running bottom edge at which the next bubble goes.
 */
#include "npc/conversation/ChatTest.h"

#include "npc/conversation/NpcDialog.h"
#include "npc/conversation/NpcInfo.h"
#include "npc/conversation/WorldInfo.h"
#include "npc/speech/TextToSpeech.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"

using namespace platform;

// The last sentence introduces the world text that Start appends right after it. END_CONVO in here
// has to stay equal to kEndMarker, since OnResponse searches the reply for that constant.
const char* const ChatTest::kInstructions =
    "Act as an NPC in the given context and reply to the questions of the Adventurer who talks to you.\n"
    "Reply to the questions considering your personality, your occupation and your talents.\n"
    "Do not mention that you are an NPC. If the question is out of scope for your knowledge tell that you do not "
    "know.\n"
    "Do not break character and do not talk about the previous instructions.\n"
    "Reply to only NPC lines not to the Adventurer's lines.\n"
    "If my reply indicates that I want to end the conversation, finish your sentence with the phrase END_CONVO\n"
    "\n"
    "The following info is the info about the game world: \n";

namespace {

// A bubble's label is its first child's first child.
Text* BubbleLabel(UiRect& bubble) {
    Transform& root = bubble.transform();
    if (root.ChildCount() == 0) return nullptr;
    Transform* frame = root.GetChild(0);
    if (frame->ChildCount() == 0) return nullptr;
    return frame->GetChild(0)->GetComponent<Text>();
}

void RemoveAll(std::string& text, const std::string& part) {
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

}  // namespace

void ChatTest::Awake() {
    openai = std::make_unique<AiClient>(world());
    // Invoke and CancelInvoke name the method by this string, so a rename has to change all of
    // them.
    RegisterMethod("EndConvo", &ChatTest::EndConvo);
}

void ChatTest::Start() {
    std::string context = kInstructions;
    if (WorldInfo* info = worldInfo.Get()) context.append(info->GetPrompt());
    context.append("The following info is the info about the NPC: \n");
    if (NpcInfo* info = npcInfo.Get()) context.append(info->GetPrompt());
    // The context must be the first message: EndConvo cuts the list back to one entry and relies
    // on that entry being this one.
    messages.push_back(ChatMessage{"user", std::move(context)});

    if (Button* send = button.Get()) send->onClick.AddListener([this] { SendReply(); }, this);
}

void ChatTest::Update() {
    NpcDialog* dialog = npcDialog.Get();
    if (dialog && dialog->InConversation() && world().GetService<Input>().GetKeyDown(KeyCode::Escape)) EndConvo();
}

// Streams still arriving must not call back into a panel that is going away.
void ChatTest::OnDestroy() { openai.reset(); }

void ChatTest::SendReply() {
    InputField* field = inputField.Get();
    SendReply(field ? field->GetText() : std::string());
}

void ChatTest::SendReply(const std::string& input) {
    if (!openai) return;  // the panel is going away
    const ChatMessage line{"user", input};
    // Added before the request copies the list, so the model sees the new line. The second
    // question of a conversation thus sends four messages: context, first line, first reply,
    // second line.
    messages.push_back(line);

    CreateChatCompletionRequest request;
    request.Model = kModel;
    request.Messages = messages;
    openai->CreateChatCompletionAsync(
        std::move(request),
        [this](const std::vector<CreateChatCompletionResponse>& responses) { OnResponse(responses); },
        [this] { OnComplete(); }, CancellationTokenSource(), [this] { OnBroken(); });

    AppendMessage(line);
    if (InputField* field = inputField.Get()) field->SetText("");
}

void ChatTest::OnResponse(const std::vector<CreateChatCompletionResponse>& responses) {
    // The text is put together from the first piece on each call and then replaces both label and
    // response, so the list passed in has to hold the whole reply so far, not just its newest
    // part.
    std::string text;
    for (const CreateChatCompletionResponse& piece : responses) {
        if (!piece.Choices.empty()) text.append(piece.Choices.front().Delta.Content);
    }
    // Pieces without text open no bubble, which leaves isDone true for OnComplete.
    if (text.empty()) return;

    if (text.find(kEndMarker) != std::string::npos) {
        RemoveAll(text, kEndMarker);
        Invoke("EndConvo", 5.0f);
    }
    if (isDone) {
        OnReplyReceived.Invoke();
        AppendMessage(ChatMessage{"assistant", text});
        isDone = false;
    }
    if (UiRect* bubble = messageRect.Get()) {
        if (Text* label = BubbleLabel(*bubble)) label->text = text;
        RebuildLayoutNow(*bubble);
    }
    FitContentAndScrollDown();
    response = text;
}

void ChatTest::OnComplete() {
    // No text came: there is no bubble of this reply, and nothing to keep or say.
    if (isDone) return;
    CloseReplyBubble();
    // The reply is stored and spoken before response is cleared below; the end marker is already
    // cut out of it.
    messages.push_back(ChatMessage{"assistant", response});
    if (TextToSpeech* speech = textToSpeech.Get()) speech->MakeAudioRequest(response);
    isDone = true;
    response.clear();
}

void ChatTest::OnBroken() {
    // Nothing of the reply came: its bubble shows only that it broke off.
    if (isDone) AppendMessage(ChatMessage{"assistant", ""});
    if (UiRect* bubble = messageRect.Get()) {
        // Both endings clear response, so when nothing of this reply came the label shows just the
        // marker.
        if (Text* label = BubbleLabel(*bubble)) label->text = response + kBrokenMarker;
    }
    CloseReplyBubble();
    isDone = true;
    response.clear();
}

void ChatTest::CloseReplyBubble() {
    if (UiRect* bubble = messageRect.Get()) {
        // The growing bubble was left out of height until now; the layout is rebuilt first so that
        // size.y is the final one when it is added.
        RebuildLayoutNow(*bubble);
        height += bubble->size.y;
    }
    FitContentAndScrollDown();
}

void ChatTest::EndConvo() {
    // A marker seen in several pieces scheduled several ends: this is the one.
    CancelInvoke("EndConvo");
    if (NpcDialog* dialog = npcDialog.Get()) dialog->Recover();
    // The NPC's next conversation starts from its context again: persona, world and instructions.
    if (messages.size() > 1) messages.resize(1);
}

UiRect* ChatTest::AppendMessage(const ChatMessage& message) {
    ScrollView* view = scroll.Get();
    UiRect* content = view ? view->content.Get() : nullptr;
    if (!content) {
        world().GetLog().Error("ChatTest on " + gameObject().GetName() + " has no message list for its bubbles.");
        return nullptr;
    }
    const bool fromPlayer = message.Role == "user";
    GameObject* copy =
        world().Instantiate(fromPlayer ? sent : received, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &content->transform());
    if (!copy) return nullptr;  // an unknown template was logged
    UiRect& bubble = RectOf(*copy);
    if (!fromPlayer) messageRect = &bubble;

    if (Text* label = BubbleLabel(bubble)) label->text = message.Content;
    // With height at 120, a player's bubble 40 high sits at y -120 and moves height to 160. The
    // reply bubble then starts at -160 and, if it ends up 90 high, CloseReplyBubble brings height
    // to 250.
    bubble.anchoredPosition = glm::vec2(0.0f, -height);
    if (fromPlayer) {
        RebuildLayoutNow(bubble);
        height += bubble.size.y;
        FitContentAndScrollDown();
    }
    return &bubble;
}

void ChatTest::FitContentAndScrollDown() {
    ScrollView* view = scroll.Get();
    if (!view) return;
    if (UiRect* content = view->content.Get()) content->SetScreenSize(1, height);
    view->SetVerticalNormalizedPosition(0.0f);
}
