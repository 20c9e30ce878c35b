// The talking NPC: its trigger zone, the conversation view with the chat panel, the voice recorder
// and the speech output.
#include "content/PlayerTemplate.h"
#include "content/WorldTemplates.h"
#include "content/base/BaseUi.h"
#include "content/npc/NpcTemplates.h"
#include "npc/conversation/ChatGPTManagerView.h"
#include "npc/conversation/ChatTest.h"
#include "npc/conversation/NpcDialog.h"
#include "npc/conversation/NpcInfo.h"
#include "npc/conversation/WorldInfo.h"
#include "npc/speech/TextToSpeech.h"
#include "npc/voice/Whisper.h"
#include "platform/ai/AiSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiRect.h"

using namespace platform;
using namespace content::hud;
using namespace content::base_ui;

namespace content::npc {

namespace {

constexpr int kConversationCanvasOrder = 40;
// Used for the trigger sphere and for the standing point, which lies 1 further out at 2.2 + 1 =
// 3.2 and so outside the sphere.
constexpr float kZoneRadius = 2.2f;
constexpr Color kFieldColour{0.95f, 0.95f, 0.97f, 1.0f};
constexpr Color kFieldText{0.05f, 0.05f, 0.08f, 1.0f};
constexpr Color kSentColour{0.22f, 0.4f, 0.7f, 1.0f};
constexpr Color kReceivedColour{0.25f, 0.28f, 0.32f, 1.0f};
const Placement kChatPanel{kCentre, kCentre, glm::vec2(230.0f, 20.0f), glm::vec2(760.0f, 560.0f)};

// A chat bubble: a rectangle as wide as the list, as tall as its text; the label is child 0 of child 0.
void RegisterBubble(World& world, const char* name, Color colour) {
    // The lambda runs once for each bubble made, long after this call, so the colour is captured
    // by value.
    world.Templates().Register(name, [colour](GameObject& root) {
        auto* rect = root.AddComponent<UiRect>();
        // The height of 0 is only a start value: FitToContent replaces it with the height the
        // layouts ask for. A text 24 tall gives a frame of 24 + 8 + 8 = 40 and a bubble of 40 + 4
        // + 4 = 48.
        rect->size = glm::vec2(700.0f, 0.0f);
        rect->anchorMin = rect->anchorMax = glm::vec2(0.0f, 1.0f);
        // With anchor and pivot both at the top left, a bubble grows downwards as its text gets
        // longer.
        rect->pivot = glm::vec2(0.0f, 1.0f);
        auto* group = root.AddComponent<VerticalLayout>();
        group->padding = Padding{0, 0, 4, 4};
        root.AddComponent<FitToContent>()->verticalFit = FitMode::Preferred;
        GameObject* frame = root.world().CreateGameObject("Frame", &root.transform());
        frame->AddComponent<UiRect>();
        frame->AddComponent<Image>()->color = colour;
        // Frame and label let the pointer through to the list behind them, whose own image does
        // take it.
        frame->GetComponent<Image>()->raycastTarget = false;
        frame->AddComponent<VerticalLayout>()->padding = Padding{10, 10, 8, 8};
        GameObject* label = root.world().CreateGameObject("Label", &frame->transform());
        label->AddComponent<UiRect>();
        auto* text = label->AddComponent<Text>();
        text->fontSize = 20.0f;
        text->raycastTarget = false;
    });
}

InputField* LineField(Transform& panel, const Placement& at) {
    GameObject* box = Widget(panel, "Line", at);
    // The background takes the pointer, so a click anywhere in the box reaches the field and not
    // just one on its text.
    AddImage(*box, kFieldColour, true);
    auto* field = box->AddComponent<InputField>();
    Text* shown = Label(box->transform(), "Text", "", 20.0f, TextAnchor::MiddleLeft);
    shown->color = kFieldText;
    field->textComponent = shown;
    field->characterLimit = 200;
    return field;
}

// The message list: a viewport that clips, and the content the bubbles are added to.
ScrollView* MessageList(Transform& panel) {
    GameObject* view =
        Widget(panel, "Messages", {kTopLeft, kTopLeft, glm::vec2(20.0f, -90.0f), glm::vec2(720.0f, 300.0f)});
    AddImage(*view, Color(0.1f, 0.11f, 0.15f, 1.0f), true);
    auto* scroll = view->AddComponent<ScrollView>();
    scroll->horizontal = false;
    // 700 wide like the bubbles, which leaves 10 on each side of the 720 wide view. The height
    // starts equal to the view's, so an empty list has nothing to scroll.
    GameObject* content = Widget(view->transform(), "Content",
                                 {kTopLeft, kTopLeft, glm::vec2(10.0f, 0.0f), glm::vec2(700.0f, 300.0f)});
    scroll->content = content->GetComponent<UiRect>();
    return scroll;
}

struct ChatWidgets {
    GameObject* panel = nullptr;
    ChatTest* chat = nullptr;
};

// Creates the widgets first and then the three components that share them: Whisper, ChatTest and
// ConversationServiceNotice. All three sit on the panel itself, so they are active only while it
// is. The references passed in belong to the NPC's own objects and must exist before this call.
ChatWidgets BuildChatPanel(Transform& manager, const NpcCast& cast, NpcInfo& info, WorldInfo& worldInfo,
                           NpcDialog& dialog, TextToSpeech& speech) {
    ChatWidgets c;
    c.panel = MenuPanel(manager, "ChatPanel", "Talking with " + cast.talking.name, kChatPanel);
    Transform& p = c.panel->transform();
    // The greeting's label doubles as the notice: ConversationServiceNotice rewrites its text each
    // time the panel is enabled.
    Text* notice = Label(p, "Greeting", cast.talking.greeting, 18.0f,
                         {kTopLeft, kTopLeft, glm::vec2(20.0f, -52.0f), glm::vec2(720.0f, 30.0f)},
                         TextAnchor::MiddleLeft);
    ScrollView* scroll = MessageList(p);
    InputField* line =
        LineField(p, {kTopLeft, kTopLeft, glm::vec2(20.0f, -404.0f), glm::vec2(560.0f, 48.0f)});
    // The line ends at 20 + 560 = 580, so the button starts at 590 and ends at 740, flush with the
    // message list (20 + 720).
    Button* send =
        MenuButton(p, "SendButton", "SEND",
                   {kTopLeft, kTopLeft, glm::vec2(590.0f, -404.0f), glm::vec2(150.0f, 48.0f)}, kActionColour);

    // The voice recorder: five seconds from the chosen microphone, transcribed into the line.
    Button* record = MenuButton(p, "RecordButton", "SPEAK (5 s)",
                                {kTopLeft, kTopLeft, glm::vec2(20.0f, -466.0f), glm::vec2(180.0f, 48.0f)});
    GameObject* choice =
        Widget(p, "Microphone", {kTopLeft, kTopLeft, glm::vec2(210.0f, -466.0f), glm::vec2(260.0f, 48.0f)});
    AddImage(*choice, Color(0.15f, 0.17f, 0.22f, 1.0f), true);
    auto* microphones = choice->AddComponent<Dropdown>();
    microphones->captionText = Label(choice->transform(), "Caption", "(no microphone)", 16.0f);
    Image* progress =
        Bar(p, "Recording", {kTopLeft, kTopLeft, glm::vec2(480.0f, -472.0f), glm::vec2(260.0f, 16.0f)},
            Color(0.9f, 0.3f, 0.3f, 1.0f));
    progress->SetFillAmount(0.0f);
    Text* voiceStatus = Label(p, "VoiceStatus", "", 16.0f,
                              {kTopLeft, kTopLeft, glm::vec2(480.0f, -494.0f), glm::vec2(260.0f, 22.0f)},
                              TextAnchor::MiddleLeft);
    auto* whisper = c.panel->AddComponent<Whisper>();
    whisper->recordButton = record;
    whisper->progressBar = progress;
    whisper->message = voiceStatus;
    // The transcript goes into the same field that ChatTest reads, so spoken and typed messages
    // share one line.
    whisper->messageTranscripting = line;
    whisper->dropdown = microphones;

    auto* chat = c.panel->AddComponent<ChatTest>();
    chat->inputField = line;
    chat->button = send;
    chat->scroll = scroll;
    // Bubbles are passed by template name, so RegisterConversationTemplates must have registered
    // both names before the chat makes one.
    chat->sent = kSentBubbleTemplate;
    chat->received = kReceivedBubbleTemplate;
    chat->npcInfo = &info;
    chat->worldInfo = &worldInfo;
    chat->npcDialog = &dialog;
    chat->textToSpeech = &speech;
    c.chat = chat;

    auto* status = c.panel->AddComponent<ConversationServiceNotice>();
    status->notice = notice;
    // Kept apart from the label, because the label's text is overwritten while the service has no
    // key and the greeting must be restorable.
    status->greeting = cast.talking.greeting;
    // Both ways of entering a message are listed, so typing and speaking are switched off
    // together.
    status->controls = {send, record};
    return c;
}

}  // namespace

// Runs each time the panel is enabled, so the key is looked at again on every opening and both
// outcomes are written out in full: text and buttons change back as well.
void ConversationServiceNotice::OnEnable() {
    // Ready means only that a key is present; whether the service accepts it is not tested here.
    const bool ready = !world().GetService<AiSettings>().apiKey.empty();
    if (Text* label = notice.Get()) label->text = ready ? greeting : kNotSetUp;
    for (const auto& control : controls) {
        // A button that no longer exists is skipped and the others are still set.
        if (Button* button = control.Get()) button->interactable = ready;
    }
}

void RegisterConversationTemplates(World& world) {
    RegisterBubble(world, kSentBubbleTemplate, kSentColour);
    RegisterBubble(world, kReceivedBubbleTemplate, kReceivedColour);
}

// Builds from the inside out: the NPC's own components, the hidden conversation view, the dialog
// that shows it, the chat panel that refers to all of these, and last the zone that starts a
// conversation.
void BuildTalkingNpc(GameObject& root, const NpcCast& cast) {
    World& w = root.world();
    AddShape(w, "Body", PrimitiveType::Capsule, &root.transform(), glm::vec3(0.0f, 0.9f, 0.0f),
             glm::vec3(0.7f, 0.9f, 0.7f), Color(0.55f, 0.3f, 0.65f, 1.0f));
    AddShape(w, "Head", PrimitiveType::Sphere, &root.transform(), glm::vec3(0.0f, 1.95f, 0.0f),
             glm::vec3(0.5f), Color(0.9f, 0.75f, 0.62f, 1.0f));
    root.AddComponent<CapsuleCollider>(0.35f, 2.2f, 1, glm::vec3(0.0f, 1.1f, 0.0f));
    auto* info = root.AddComponent<NpcInfo>();
    info->npcName = cast.talking.name;
    info->npcOccupation = cast.talking.occupation;
    info->npcTalents = cast.talking.talent;
    info->npcPersonality = cast.talking.personality;
    auto* worldInfo = root.AddComponent<WorldInfo>();
    worldInfo->gameStory = cast.story;
    worldInfo->gameWold = cast.world;
    auto* voice = root.AddComponent<AudioSource>();
    // The source belongs to TextToSpeech, so it must stay silent when the NPC appears.
    voice->playOnAwake = false;
    auto* speech = root.AddComponent<TextToSpeech>();
    speech->audioSource = voice;

    GameObject* point = w.CreateGameObject("StandingPoint", &root.transform());
    point->transform().SetLocalPosition(glm::vec3(0.0f, 0.0f, kZoneRadius + 1.0f));
    // The point lies on the NPC's +Z side, so half a turn about Y makes it face back towards the
    // NPC.
    point->transform().SetLocalRotation(Euler(0.0f, 180.0f, 0.0f));

    // The conversation view: a camera over the player's shoulder on the NPC, and the chat on screen.
    GameObject* view = w.CreateGameObject("ConversationView", &root.transform());
    GameObject* eye = w.CreateGameObject("ConversationCamera", &view->transform());
    // With this tag Camera::Main may return this camera while the view is shown, which is why the
    // zone asks for the gameplay camera only while the view is hidden.
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>();
    eye->transform().SetLocalPosition(glm::vec3(1.4f, 1.9f, 3.4f));
    // LookAt takes a point in world space, hence the root's world position plus 1.6 up. The eye's
    // own position has to be set first, since the direction is worked out from it.
    eye->transform().LookAt(root.transform().GetPosition() + glm::vec3(0.0f, 1.6f, 0.0f));
    GameObject* canvas = w.CreateGameObject("ConversationCanvas", &view->transform());
    canvas->AddComponent<UiRect>();
    canvas->AddComponent<Canvas>()->sortingOrder = kConversationCanvasOrder;
    GameObject* managerObject = Stretched(canvas->transform(), "Chat");
    // Sits on the parent of the chat panel, so hiding the panel alone leaves the manager active to
    // open it again.
    auto* manager = managerObject->AddComponent<ChatGPTManagerView>();

    // A child of the root and not of the view: hiding the view would otherwise switch off the very
    // component that has to show it.
    GameObject* dialogObject = w.CreateGameObject("Dialog", &root.transform());
    auto* dialog = dialogObject->AddComponent<NpcDialog>();
    // The zone reads this same object's active state to tell whether a conversation is under way.
    dialog->toActivate = view;
    dialog->standingPoint = &point->transform();
    ChatWidgets chat = BuildChatPanel(managerObject->transform(), cast, *info, *worldInfo, *dialog, *speech);
    (void)chat;

    GameObject* bar = Widget(canvas->transform(), "Bar",
                             {kTopLeft, kTopLeft, glm::vec2(20.0f, -20.0f), glm::vec2(300.0f, 130.0f)});
    // Takes the pointer, so a click between the two buttons stops at the bar.
    AddImage(*bar, kPanelColour, true);
    MenuButton(bar->transform(), "TalkButton", "TALK",
               {kTop, kTop, glm::vec2(0.0f, -10.0f), glm::vec2(260.0f, 50.0f)}, kActionColour)
        ->onClick.AddCall(manager, "OpenChatGPT");
    // Both callbacks below capture this reference by value in place of a raw pointer: once the
    // dialog is destroyed, Get() returns null and they do nothing.
    const Ref<NpcDialog> dialogRef(dialog);
    MenuButton(bar->transform(), "LeaveButton", "LEAVE",
               {kBottom, kBottom, glm::vec2(0.0f, 10.0f), glm::vec2(260.0f, 50.0f)}, kCloseColour)
        ->onClick.AddListener([dialogRef] {
            if (NpcDialog* d = dialogRef.Get()) d->Recover();
        });
    // Must be off once the NPC is built: the zone treats an active view as a running conversation
    // and would turn every entry away.
    view->SetActive(false);

    // The zone: only this device's own player starts a conversation here, and the gameplay camera it
    // hides is that player's own.
    GameObject* zone = w.CreateGameObject("TalkZone", &root.transform());
    // Keeps the sphere around the NPC out of raycasts, as with the dialogue NPC's zone.
    zone->SetLayer(layers::kIgnoreRaycast);
    zone->AddComponent<SphereCollider>(kZoneRadius, glm::vec3(0.0f, 1.0f, 0.0f))->SetIsTrigger(true);
    // onExit stays unset, so walking out of the sphere does nothing here; the player leaves
    // through the button.
    auto* entry = zone->AddComponent<LocalPlayerZone>();
    entry->onEnter = [dialogRef](Collider& other) {
        NpcDialog* d = dialogRef.Get();
        // Also keeps the lookup below from picking up the conversation camera as the gameplay one.
        if (!d || (d->toActivate && d->toActivate->activeSelf())) return;  // already talking
        // Looked up on each entry, before the dialog is told of the visit, so it has the current
        // camera by then. If none is found, the previous one is kept.
        if (Camera* gameplay = Camera::Main(d->world())) d->mainCamera = &gameplay->gameObject();
        // Passed on by hand: the trigger collider is on the zone's object, while the dialog's
        // object has no collider of its own.
        d->OnTriggerEnter(other);
    };
}

}  // namespace content::npc
