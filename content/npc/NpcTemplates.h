#pragma once

#include <string>
#include <vector>

#include "content/npc/NpcData.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Dialogue;

namespace platform {
class Button;
class GameObject;
class Text;
class World;
}  // namespace platform

namespace content::npc {

inline constexpr const char* kSentBubbleTemplate = "ChatBubbleSent";
inline constexpr const char* kReceivedBubbleTemplate = "ChatBubbleReceived";

// Registers the templates of the cast: the talking NPC, the NPC with the scripted dialogue, the quest
// giver, and the chat bubbles. Nothing is registered when the cast file cannot be read (logged).
void RegisterNpcTemplates(platform::World& world);

void RegisterConversationTemplates(platform::World& world);
void BuildTalkingNpc(platform::GameObject& root, const NpcCast& cast);
void BuildDialogueNpc(platform::GameObject& root, const NpcCast& cast);
void BuildQuestGiver(platform::GameObject& root, const NpcCast& cast);

// Tells the player when the conversation service is not set up (no chat-completion key), and keeps
// the send and record buttons off until it is.
class ConversationServiceNotice : public platform::Component {
public:
    static constexpr const char* kNotSetUp =
        "The conversation service is not set up: start the game with GAME_AI_API_KEY set (see the README).";

    platform::Ref<platform::Text> notice;
    std::string greeting;
    std::vector<platform::Ref<platform::Button>> controls;

    void OnEnable() override;
};

// Shows the dialogue box while this device's player stands near its NPC, from the first line on each
// visit.
class DialogueZone : public platform::Component {
public:
    platform::Ref<platform::GameObject> box;
    platform::Ref<Dialogue> dialogue;

    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    bool shownBefore_ = false;
};

}  // namespace content::npc
