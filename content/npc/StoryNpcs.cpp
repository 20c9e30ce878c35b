// The NPCs that need no outside service: the one with the scripted dialogue and the quest giver.
#include "content/PlayerTemplate.h"
#include "content/WorldTemplates.h"
#include "content/base/BaseUi.h"
#include "content/base/BuildingShell.h"
#include "content/npc/NpcTemplates.h"
#include "items/Inventory1.h"
#include "items/Item1.h"
#include "npc/dialogue/Dialogue.h"
#include "npc/quest/NPCQuest.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"

using namespace platform;
using namespace content::hud;
using namespace content::base_ui;

namespace content::npc {

namespace {

constexpr float kDialogueRadius = 3.5f;
const Placement kDialogueBox{kBottom, kBottom, glm::vec2(0.0f, 150.0f), glm::vec2(760.0f, 130.0f)};
// Centred at -250 and 440 wide, this window spans -470 to -30; the give window, at 250 and 500
// wide, spans 0 to 500, so the two can stand side by side without overlapping.
const Placement kNeedsWindow{kCentre, kCentre, glm::vec2(-250.0f, 20.0f), glm::vec2(440.0f, 360.0f)};
const Placement kGiveWindow{kCentre, kCentre, glm::vec2(250.0f, 20.0f), glm::vec2(500.0f, 360.0f)};
constexpr int kReceivedSlots = 6;

// Adds the two shapes only; each builder puts its own collider on the root.
void BuildPerson(GameObject& root, Color clothes) {
    World& w = root.world();
    AddShape(w, "Body", PrimitiveType::Capsule, &root.transform(), glm::vec3(0.0f, 0.9f, 0.0f),
             glm::vec3(0.7f, 0.9f, 0.7f), clothes);
    AddShape(w, "Head", PrimitiveType::Sphere, &root.transform(), glm::vec3(0.0f, 1.95f, 0.0f),
             glm::vec3(0.5f), Color(0.9f, 0.75f, 0.62f, 1.0f));
}

}  // namespace

void DialogueZone::OnTriggerEnter(Collider& other) {
    if (!LocalPlayerOf(other)) return;
    GameObject* shown = box.Get();
    // A box that is already open is left alone, so a second entry during one visit does not
    // restart the lines.
    if (!shown || shown->activeSelf()) return;
    // The box comes first: the Dialogue sits on a label inside it and is inactive until the box is
    // shown.
    shown->SetActive(true);
    // The first visit types from its start step; later ones start over from the first line.
    Dialogue* lines = dialogue.Get();
    if (shownBefore_ && lines) {
        // Hiding the box leaves the last visit's text on the label, so it is emptied before typing
        // starts again.
        if (Text* label = lines->textComponent.Get()) label->text.clear();
        lines->StartDialogue();
    }
    // Set on the visit that first opens the box, after the test above, so the restart runs from
    // the second visit on.
    shownBefore_ = true;
}

void DialogueZone::OnTriggerExit(Collider& other) {
    if (!LocalPlayerOf(other)) return;
    // Only hides the box; shownBefore_ stays set, which is what makes the next entry start over.
    if (GameObject* shown = box.Get()) shown->SetActive(false);
}

void BuildDialogueNpc(GameObject& root, const NpcCast& cast) {
    World& w = root.world();
    BuildPerson(root, Color(0.35f, 0.45f, 0.3f, 1.0f));
    // 2.2 high and centred at 1.1, the capsule runs from 0 to 2.2, so the root's origin is at the
    // NPC's feet.
    root.AddComponent<CapsuleCollider>(0.35f, 2.2f, 1, glm::vec3(0.0f, 1.1f, 0.0f));

    GameObject* canvas = w.CreateGameObject("DialogueCanvas", &root.transform());
    canvas->AddComponent<UiRect>();
    canvas->AddComponent<Canvas>()->sortingOrder = kMenuCanvasOrder;
    GameObject* box = Widget(canvas->transform(), "DialogueBox", kDialogueBox);
    AddImage(*box, kPanelColour, false);
    Label(box->transform(), "Speaker", cast.dialogue.name, 20.0f,
          {kTopLeft, kTopLeft, glm::vec2(16.0f, -8.0f), glm::vec2(400.0f, 26.0f)}, TextAnchor::MiddleLeft);
    Text* text = Label(box->transform(), "Line", "", 22.0f,
                       {kTopLeft, kTopLeft, glm::vec2(16.0f, -38.0f), glm::vec2(728.0f, 84.0f)},
                       TextAnchor::UpperLeft);
    // Placed on the label's own object, so switching the box on and off does the same to the
    // dialogue.
    auto* dialogue = text->gameObject().AddComponent<Dialogue>();
    dialogue->textComponent = text;
    dialogue->lines = cast.dialogue.lines;
    dialogue->textSpeed = cast.dialogue.textSpeed;
    Label(box->transform(), "Hint", "click to go on", 14.0f,
          {kBottomRight, kBottomRight, glm::vec2(-12.0f, 6.0f), glm::vec2(200.0f, 18.0f)},
          TextAnchor::LowerRight);
    // Hidden from the start; DialogueZone shows it on entry and takes an active box to mean that a
    // visit is under way.
    box->SetActive(false);

    GameObject* zone = w.CreateGameObject("DialogueZone", &root.transform());
    // The sphere reaches far beyond the body, so it goes on the layer that raycasts ignore;
    // otherwise it could catch rays meant for what stands inside it.
    zone->SetLayer(layers::kIgnoreRaycast);
    zone->AddComponent<SphereCollider>(kDialogueRadius, glm::vec3(0.0f, 1.0f, 0.0f))->SetIsTrigger(true);
    // The zone is a sibling of the canvas, not a child of the box, so it stays active to notice
    // visits while the box is hidden.
    auto* visits = zone->AddComponent<DialogueZone>();
    visits->box = box;
    visits->dialogue = dialogue;
}

void BuildQuestGiver(GameObject& root, const NpcCast& cast) {
    World& w = root.world();
    BuildPerson(root, Color(0.7f, 0.55f, 0.2f, 1.0f));
    // Used through the aim: the collider is on the quest giver's own object.
    root.AddComponent<CapsuleCollider>(0.35f, 2.2f, 1, glm::vec3(0.0f, 1.1f, 0.0f));
    auto* quest = root.AddComponent<NPCQuest>();
    // The cast names the wanted items by template; ItemsOf turns these names into the items that
    // the quest holds.
    for (Item1* item : base::ItemsOf(w, cast.quest.needs)) quest->itemsNeededQuest.emplace_back(item);

    GameObject* canvas = w.CreateGameObject("QuestCanvas", &root.transform());
    canvas->AddComponent<UiRect>();
    canvas->AddComponent<Canvas>()->sortingOrder = kMenuCanvasOrder;

    GameObject* needs = MenuPanel(canvas->transform(), "QuestNeeds", cast.quest.name, kNeedsWindow);
    Transform& n = needs->transform();
    Label(n, "Intro", cast.quest.intro, 18.0f,
          {kTopLeft, kTopLeft, glm::vec2(20.0f, -56.0f), glm::vec2(400.0f, 90.0f)}, TextAnchor::UpperLeft);
    Caption(n, "SHE NEEDS", glm::vec2(20.0f, -150.0f));
    // Display slots: what the quest asks for can be looked at, never taken.
    quest->inventoryItemsNeeded = SlotGrid(n, "Needed", static_cast<int>(cast.quest.needs.size()), 4,
                                           glm::vec2(20.0f, -174.0f), kDisplaySlotTemplate);
    // The button is bound to the quest by the text of the method's name, so renaming that method
    // means changing the string here too. The same goes for the other AddCall lines.
    MenuButton(n, "HandOverButton", "HAND OVER",
               {kBottom, kBottom, glm::vec2(0.0f, 20.0f), glm::vec2(220.0f, 52.0f)}, kActionColour)
        ->onClick.AddCall(quest, "OpenResourcesMenu");
    CloseButton(n)->onClick.AddCall(quest, "StopInteracting");

    GameObject* give = MenuPanel(canvas->transform(), "QuestGive", "Hand over", kGiveWindow);
    Transform& g = give->transform();
    Caption(g, "Drag the items here from your hotbar", glm::vec2(20.0f, -56.0f), 460.0f);
    // No slot template is passed, so these are SlotGrid's default slots, unlike the display slots
    // of the needs window.
    quest->inventoryItemsReceived = SlotGrid(g, "Received", kReceivedSlots, 6, glm::vec2(20.0f, -80.0f));
    MenuButton(g, "CheckButton", "CHECK",
               {kBottom, kBottom, glm::vec2(0.0f, 20.0f), glm::vec2(220.0f, 52.0f)}, kActionColour)
        ->onClick.AddCall(quest, "CheckGivenItems");
    // Both windows close through the same call as the first one's close button, so leaving from
    // either ends the interaction the same way.
    CloseButton(g)->onClick.AddCall(quest, "StopInteracting");

    // The quest gets both windows before they are hidden; from then on it reaches them through
    // these two references.
    quest->robotUI = needs;
    quest->otherUI = give;
    needs->SetActive(false);
    give->SetActive(false);
}

void RegisterNpcTemplates(World& world) {
    std::shared_ptr<NpcCast> cast = world.GetResources().Load<NpcCast>(NpcCast::kPath);
    // Returns before the chat bubbles are registered as well, so a failed load leaves out the
    // whole cast.
    if (!cast) return;
    RegisterConversationTemplates(world);
    TemplateRegistry& templates = world.Templates();
    // The builders take the cast by reference and run later, whenever the template is
    // instantiated. Each lambda therefore holds its own copy of the shared pointer, which keeps
    // the cast alive after this function returns.
    templates.Register(cast->talking.templateName,
                       [cast](GameObject& root) { BuildTalkingNpc(root, *cast); });
    templates.Register(cast->dialogue.templateName,
                       [cast](GameObject& root) { BuildDialogueNpc(root, *cast); });
    templates.Register(cast->quest.templateName, [cast](GameObject& root) { BuildQuestGiver(root, *cast); });
}

}  // namespace content::npc
