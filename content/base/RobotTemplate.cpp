/*
 * Assembles a robot on a root object: its look, physics, menus, and the controller and tool it
 * works with. BuildRobot creates the AICharacters component early, because the menu buttons are
 * bound to it, and afterwards hands the finished panels, slots and inventories back to it. The
 * carried and hand inventories are shared between the robot's storage menu and its controller, so
 * the menu shows what the controller uses. RobotStatus then keeps the main menu's status line in
 * step with the robot's current action.
 */
#include "content/base/RobotTemplate.h"

#include "base/robot/AICharacters.h"
#include "content/WorldTemplates.h"
#include "content/base/BaseUi.h"
#include "content/base/BuildingShell.h"
#include "content/catalogue/Catalogue.h"
#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/ToolStats.h"
#include "platform/animation/Animator.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "player/interaction/TestCharacterController.h"

using namespace platform;
using namespace content::hud;
using namespace content::base_ui;

namespace content::base {

namespace {

// It carries one stack at a time, so it unloads as soon as that stack is full, and its axe is
// sharper than a new one.
constexpr int kRobotSlots = 1;
// Applied to the tool's ToolStats when the robot is built, before the tool goes into its hand.
constexpr int kRobotToolLevel = 1;
const Placement kRobotMenu{kCentre, kCentre, glm::vec2(80.0f, 10.0f), glm::vec2(620.0f, 400.0f)};

// Built on the first call and then shared by every robot, which is why it is handed out as const:
// a change for one would show on all. States are identified by these names, so they must agree
// with the code that plays them.
std::shared_ptr<const AnimatorController> RobotAnimator() {
    static const auto controller = [] {
        auto c = std::make_shared<AnimatorController>("Robot");
        c->AddState("RobotIdle", 1.0f, true);
        c->AddState("RobotWalkAnim2", 0.8f, true);
        c->AddState("RobotMine", 0.5f, true);
        return c;
    }();
    return controller;
}

// All shapes hang on one Visual child, which keeps the look apart from the root that carries the
// body and colliders.
void BuildRobotLook(GameObject& root) {
    World& w = root.world();
    GameObject* visual = w.CreateGameObject("Visual", &root.transform());
    Transform* v = &visual->transform();
    AddShape(w, "Body", PrimitiveType::Capsule, v, glm::vec3(0.0f, 0.7f, 0.0f), glm::vec3(0.8f, 0.5f, 0.7f),
             Color(0.78f, 0.8f, 0.84f, 1.0f));
    AddShape(w, "Head", PrimitiveType::Sphere, v, glm::vec3(0.0f, 1.45f, 0.0f), glm::vec3(0.55f),
             Color(0.85f, 0.86f, 0.9f, 1.0f));
    // One eye on each side of the middle, both set forward on the positive z side, which makes
    // that the robot's front.
    for (float side : {-0.12f, 0.12f}) {
        AddShape(w, "Eye", PrimitiveType::Sphere, v, glm::vec3(side, 1.5f, 0.24f), glm::vec3(0.1f),
                 Color(0.2f, 0.8f, 1.0f, 1.0f));
    }
    AddShape(w, "Antenna", PrimitiveType::Cylinder, v, glm::vec3(0.0f, 1.85f, 0.0f),
             glm::vec3(0.04f, 0.15f, 0.04f), Color(0.3f, 0.3f, 0.35f, 1.0f));
}

// The robot's three menus on its own canvas: the main one, its inventory with the tool in its hand,
// and the choice of the resource kind to gather.
struct RobotMenus {
    GameObject* main = nullptr;
    GameObject* storage = nullptr;
    GameObject* resources = nullptr;
    Inventory1* inventory = nullptr;
    // Holds the tool; BuildRobot passes it to the controller as its second inventory.
    Inventory1* hand = nullptr;
    Text* status = nullptr;
    std::vector<InventorySlot1*> resourceSlots;
};

// Builds all three panels on one canvas and binds their buttons to the robot, which must therefore
// exist already. The count of kinds sets how many resource slots are made. The panels come back
// hidden, and the caller stores the returned pointers in the robot.
RobotMenus BuildRobotMenus(GameObject& root, AICharacters& robot, size_t kinds) {
    World& w = root.world();
    RobotMenus m;
    GameObject* canvas = w.CreateGameObject("RobotCanvas", &root.transform());
    canvas->AddComponent<UiRect>();
    canvas->AddComponent<Canvas>()->sortingOrder = kMenuCanvasOrder;

    m.main = MenuPanel(canvas->transform(), "RobotMenu", "Robot", kRobotMenu);
    Transform& main = m.main->transform();
    // Starts empty, since RobotStatus writes the text.
    m.status =
        Label(main, "Status", "", 20.0f, {kTop, kTop, glm::vec2(0.0f, -56.0f), glm::vec2(560.0f, 30.0f)});
    struct Action {
        const char* name;
        const char* caption;
        const char* method;
    };
    // Each method is a name looked up on AICharacters, so a misspelt one is not caught by the
    // compiler. The order here is also the order on screen, left to right and then down.
    const Action actions[] = {{"FollowButton", "FOLLOW", "SetActionFollow"},
                              {"StopButton", "STOP", "SetActionStop"},
                              {"GatherButton", "GATHER", "SetActionGather"},
                              {"AssignButton", "TAKE ALONG", "Assign"},
                              {"ResourcesButton", "CHOOSE RESOURCE", "OpenResourcesMenu"},
                              {"StorageButton", "INVENTORY", "OpenRobotStorage"}};
    int n = 0;
    for (const Action& action : actions) {
        // Two columns with rows 64 apart: button 0 lands at (-140, -110), button 1 at (140, -110)
        // and button 5 at (140, -238). Buttons are 52 high, which leaves 12 between rows.
        const glm::vec2 at(n % 2 == 0 ? -140.0f : 140.0f, -110.0f - 64.0f * static_cast<float>(n / 2));
        MenuButton(main, action.name, action.caption, {kTop, kTop, at, glm::vec2(260.0f, 52.0f)})
            ->onClick.AddCall(&robot, action.method);
        ++n;
    }
    CloseButton(main)->onClick.AddCall(&robot, "CloseRobotMenus");
    Label(main, "Hint",
          "Choose a resource you have mined once, then GATHER: the robot mines it and unloads into the "
          "nearest storage box. TAKE ALONG lets you seat it at the research centre or a farm plot.",
          16.0f, {kBottom, kBottom, glm::vec2(0.0f, 16.0f), glm::vec2(580.0f, 64.0f)}, TextAnchor::UpperLeft);

    m.storage = MenuPanel(canvas->transform(), "RobotInventory", "Robot's inventory", kRobotMenu);
    Transform& storage = m.storage->transform();
    Caption(storage, "CARRIED", glm::vec2(20.0f, -56.0f));
    m.inventory = SlotGrid(storage, "Carried", kRobotSlots, 4, glm::vec2(20.0f, -80.0f));
    Caption(storage, "TOOL IN HAND", glm::vec2(360.0f, -56.0f));
    m.hand = SlotGrid(storage, "Hand", 1, 1, glm::vec2(360.0f, -80.0f));
    CloseButton(storage, "BACK")->onClick.AddCall(&robot, "CloseInventoryMenu");

    m.resources = MenuPanel(canvas->transform(), "RobotResources", "Gather what?", kRobotMenu);
    Transform& resources = m.resources->transform();
    Caption(resources, "Tap a kind you have mined once, then GATHER in the robot's menu.",
            glm::vec2(20.0f, -56.0f), 580.0f);
    // One column with a row for each kind, so the list grows downwards with the number of
    // resources.
    Transform* list = SlotList(resources, "Kinds", static_cast<int>(kinds), 1, glm::vec2(20.0f, -90.0f));
    for (size_t i = 0; i < kinds; ++i) {
        GameObject* slot =
            w.Instantiate(kRobotResourceSlotTemplate, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), list);
        // A slot that could not be instantiated is left out, so the list can be shorter than the
        // number of kinds.
        if (slot) m.resourceSlots.push_back(slot->GetComponent<InventorySlot1>());
    }
    CloseButton(resources, "BACK")->onClick.AddCall(&robot, "CloseGatherMenu");

    // The panels are hidden only once their contents are in place, and the robot opens the one
    // that is asked for.
    for (GameObject* menu : {m.main, m.storage, m.resources}) menu->SetActive(false);
    return m;
}

}  // namespace

// Rewrites the status line from the robot's state on every late update, so nothing has to notify
// it of a change. When the robot or the label is gone, it leaves the text alone.
void RobotStatus::LateUpdate() {
    const AICharacters* r = robot.Get();
    Text* label = text.Get();
    if (!r || !label) return;
    using Action = AICharacters::RobotAction;
    const Item1* kind = r->toFind.Get();
    const std::string what = kind ? kind->itemName : std::string("nothing chosen");
    switch (r->robotAction) {
        case Action::follow:
            label->text = "Following";
            break;
        case Action::gather:
            // Unloading is a second stage within gathering: the main action stays gather while the
            // secondary one is storage. With a kind named Wood the line reads "Unloading Wood"
            // then, and "Gathering Wood" otherwise.
            label->text = (r->secondaryAction == Action::storage ? "Unloading " : "Gathering ") + what;
            break;
        // Any action other than follow and gather is shown as stopped, along with the kind that
        // would be gathered.
        default:
            label->text = "Stopped (gathers: " + what + ")";
            break;
    }
}

// The order matters: the robot component and its resources come before the menus, and the menus
// before the controller that uses their inventories.
void BuildRobot(GameObject& root, const catalogue::GameCatalogue& catalogue) {
    World& w = root.world();
    BuildRobotLook(root);
    auto* body = root.AddComponent<Rigidbody>();
    // Keeps physics from tipping the capsule over when the robot bumps into something.
    body->SetFreezeRotation(true);
    // Radius 0.4 and height 1.8 along the y axis, centred at 0.9, so the capsule spans 0 to 1.8
    // and the root lies at the feet.
    root.AddComponent<CapsuleCollider>(0.4f, 1.8f, 1, glm::vec3(0.0f, 0.9f, 0.0f));
    // Reaches 0.9 from the middle, 0.5 further than the capsule's side. As a trigger it detects
    // overlaps without pushing anything.
    root.AddComponent<SphereCollider>(0.9f, glm::vec3(0.0f, 0.8f, 0.0f))
        ->SetIsTrigger(true);  // picks drops up
    auto* animator = root.AddComponent<Animator>(RobotAnimator());

    auto* robot = root.AddComponent<AICharacters>();
    robot->animator = animator;
    std::vector<std::string> kinds;
    for (const catalogue::ResourceEntry& resource : catalogue.resources)
        kinds.push_back(resource.templateName);
    // Kinds whose template is not registered drop out here, so the menu below is sized by the
    // robot's own list and not by the catalogue's.
    for (Item1* kind : ItemsOf(w, kinds)) robot->resources.emplace_back(kind);
    RobotMenus menus = BuildRobotMenus(root, *robot, robot->resources.size());
    robot->robotUI = menus.main;
    robot->robotInventory = menus.storage;
    robot->resourcesMenu = menus.resources;
    for (InventorySlot1* slot : menus.resourceSlots) robot->resourcesSlots.emplace_back(slot);
    auto* status = menus.main->AddComponent<RobotStatus>();
    status->robot = robot;
    status->text = menus.status;

    // Its own interaction component: what it gathers, and the tool it mines with.
    GameObject* equipment = w.CreateGameObject("Equipment", &root.transform());
    auto* controller = equipment->AddComponent<TestCharacterController>();
    controller->isAI = true;
    controller->defaultPos = glm::vec3(0.0f);
    // These are the same inventories the storage menu shows, so both sides see one set of
    // contents.
    controller->inventory = menus.inventory;
    controller->otherInventory = menus.hand;
    robot->controller = controller;
    // If the tool's template cannot be instantiated, the robot is still complete but its hand
    // stays empty.
    if (GameObject* tool =
            w.Instantiate(kRobotToolTemplate, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &root.transform())) {
        // The tool object is kept under the robot but inactive; it serves as the item in the hand
        // slot.
        tool->SetActive(false);
        // The level is set before the item is added to the hand, so the inventory receives a tool
        // that already has its final stats.
        if (auto* stats = tool->GetComponent<ToolStats>()) stats->SetLevel(kRobotToolLevel);
        if (Item1* item = tool->GetComponent<Item1>()) menus.hand->AddMaterial(*item);
    }
}

}  // namespace content::base
