/*
 * Drives a companion robot through robotAction, which the menu methods set and Update turns into
 * one step of gathering, stopping or following per frame. Interact opens the menu and blocks the
 * player's movement, and StopInteracting undoes both, so the two have to stay paired through
 * interactingPlayer. SitAt is how the farm plot and the tech tree put the robot aside: stopped,
 * moved and deactivated. The resource slots lose their locks through NewResourceMined, which runs
 * on the mining event and also catches up in Start and OnEnable.
 */
#include "base/robot/AICharacters.h"

#include <algorithm>

#include "items/Inventory1.h"
#include "items/InventorySlot1.h"
#include "items/Item1.h"
#include "items/mining/GlobalResourcesMined.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "player/interaction/TestCharacterController.h"
#include "player/locomotion/ThirdPersonControllerV2.h"

using namespace platform;

namespace {
// Counted from zero, so a slot needs at least three children to have the overlay; NewResourceMined
// tests for that.
constexpr int kLockChild = 2;  // a resource slot's lock overlay

void Show(const Ref<GameObject>& object, bool show) {
    // A menu object that is not set is skipped, so the robot's other panels keep working.
    if (GameObject* go = object.Get()) go->SetActive(show);
}
}  // namespace

void AICharacters::Awake() {
    RegisterMethod("SetActionFollow", &AICharacters::SetActionFollow);
    RegisterMethod("SetActionStop", &AICharacters::SetActionStop);
    RegisterMethod("SetActionGather", &AICharacters::SetActionGather);
    RegisterMethod("Assign", &AICharacters::Assign);
    RegisterMethod("OpenRobotStorage", &AICharacters::OpenRobotStorage);
    RegisterMethod("CloseInventoryMenu", &AICharacters::CloseInventoryMenu);
    RegisterMethod("OpenResourcesMenu", &AICharacters::OpenResourcesMenu);
    RegisterMethod("CloseGatherMenu", &AICharacters::CloseGatherMenu);
    RegisterMethod("CloseRobotMenus", &AICharacters::CloseRobotMenus);
}

void AICharacters::Start() {
    enemyRigidbody = GetComponent<Rigidbody>();
    if (!enemyRigidbody)
        Debug::LogError("The robot '" + gameObject().GetName() + "' has no rigidbody to move with.");
    // The slots need their items first, because NewResourceMined matches on the item's id and
    // skips empty slots.
    LoadResources();
    NewResourceMined();  // what was mined before the slots had their kinds
}

void AICharacters::OnEnable() {
    // The owner passed here is the key by which OnDisable removes the handler. Without that
    // pairing, each hide and show would add another handler, and one could outlive the robot its
    // lambda captured.
    GlobalResourcesMined::NewResourceMinedEvent.Add([this] { NewResourceMined(); }, this);
    NewResourceMined();  // what was mined while this robot was hidden in a seat, or before it was made
}

void AICharacters::OnDisable() { GlobalResourcesMined::NewResourceMinedEvent.RemoveOwner(this); }

void AICharacters::LoadResources() {
    for (size_t i = 0; i < resources.size(); ++i) {
        Item1* kind = resources[i].Get();
        // Kinds and slots are paired by index; a missing partner is logged and skipped while the
        // rest are still filled.
        InventorySlot1* slot = i < resourcesSlots.size() ? resourcesSlots[i].Get() : nullptr;
        if (!kind || !slot) {
            Debug::LogError("The robot '" + gameObject().GetName() + "' has no resource kind or slot " +
                            std::to_string(i) + ".");
            continue;
        }
        slot->SetItemCrafting(*kind, kind->amount);
        slot->isRobot = true;
    }
}

void AICharacters::NewResourceMined() {
    const GlobalResourcesMined* registry = GlobalResourcesMined::Instance();
    if (!registry) return;
    // Goes through the whole registry rather than the newest entry, so events missed while
    // inactive are made up for. It only hides locks, so repeating it changes nothing.
    for (const std::string& id : registry->allResourcesIDs) {
        for (const auto& ref : resourcesSlots) {
            InventorySlot1* slot = ref.Get();
            if (!slot || !slot->item || slot->item->id != id) continue;
            if (slot->transform().ChildCount() > kLockChild)
                slot->transform().GetChild(kLockChild)->gameObject().SetActive(false);
        }
    }
}

void AICharacters::Update() {
    Input& input = world().GetService<Input>();
    // Handled before the action is carried out and apart from it: closing the menu leaves
    // robotAction as it was.
    if (isInteracting && input.GetKeyDown(KeyCode::Escape)) StopInteracting();
    switch (robotAction) {
        case RobotAction::gather:
            Gather();
            break;
        case RobotAction::stop:
            Stop();
            break;
        case RobotAction::follow:
            if (Transform* followed = target.Get()) {
                Follow(*followed);
            } else {
                Stop();  // the followed object went away
            }
            break;
        // Nothing is done per frame here; the robot stays in this state until something else sets
        // robotAction.
        case RobotAction::storage:
            break;
    }
    if (input.GetKeyDown(KeyCode::I)) FindStorage();
}

// Drops of the material being gathered that touch the robot go into its inventory.
void AICharacters::OnTriggerEnter(Collider& other) {
    const Item1* gathered = gatheringItem.Get();
    GameObject* interactor = Interactor();
    if (!gathered || !interactor) return;
    // The collider may belong to a child, while the item and its interaction components are looked
    // up on the root.
    GameObject& root = other.transform().Root()->gameObject();
    auto* interactable = root.GetComponent<IInteractable>();
    auto* item = root.GetComponent<Item1>();
    if (!interactable || !item || item->id != gathered->id) return;
    // A matching id is not enough: a resource node, station, furnace or building with that id is
    // not a loose drop and is left alone.
    const KindSet kinds = KindSet::Of(root);
    if (kinds.Has(InteractionKind::CraftingStation) || kinds.Has(InteractionKind::Resource) ||
        kinds.Has(InteractionKind::Furnace) || kinds.Has(InteractionKind::Building))
        return;
    // The robot's own controller object is the one interacting, not the player who gave the order.
    interactable->Interact(*interactor);
}

// ---- menu -------------------------------------------------------------------------------------

void AICharacters::Interact(GameObject& go) {
    target = &go.transform();
    Show(robotUI, true);
    // Kept apart from target, which Assign and SitAt overwrite, so that ReleasePlayer still knows
    // whom to unblock.
    interactingPlayer = &go.transform();
    if (auto* player = go.GetComponent<TestCharacterController>()) {
        // Movement is blocked in two places, and ReleasePlayer has to lift both.
        player->canMove = false;
        if (ThirdPersonControllerV2* movement = player->mainController.Get()) movement->BlockMovement();
    }
    isInteracting = true;
}

void AICharacters::StopInteracting() {
    Show(robotUI, false);
    Show(robotInventory, false);
    Show(resourcesMenu, false);
    // Has to come before the reset below, because ReleasePlayer finds the player through
    // interactingPlayer.
    ReleasePlayer();
    interactingPlayer.Reset();
    isInteracting = false;
}

void AICharacters::CloseRobotMenus() { StopInteracting(); }

void AICharacters::ReleasePlayer() {
    Transform* player = interactingPlayer.Get();
    auto* controls = player ? player->gameObject().GetComponent<TestCharacterController>() : nullptr;
    if (!controls) return;
    controls->canMove = true;
    if (ThirdPersonControllerV2* movement = controls->mainController.Get()) movement->UnblockMovement();
}

void AICharacters::OpenRobotStorage() {
    // Only the panels swap. The player stays blocked until StopInteracting, which also hides this
    // one.
    Show(robotInventory, true);
    Show(robotUI, false);
}

void AICharacters::CloseInventoryMenu() {
    Show(robotInventory, false);
    Show(robotUI, true);
}

void AICharacters::OpenResourcesMenu() {
    Show(resourcesMenu, true);
    Show(robotUI, false);
}

void AICharacters::CloseGatherMenu() {
    Show(resourcesMenu, false);
    Show(robotUI, true);
}

// Follows whatever target already holds, such as the player set by Interact; secondaryAction is
// left alone.
void AICharacters::SetActionFollow() { robotAction = RobotAction::follow; }

void AICharacters::SetActionStop() { Halt(); }

void AICharacters::Halt() {
    robotAction = RobotAction::stop;
    // Both actions are cleared, since SetActionGather sets both.
    secondaryAction = RobotAction::stop;
}

void AICharacters::SetActionGather() {
    if (!targetResource) return;
    const TestCharacterController* own = controller.Get();
    const Inventory1* equipment = own ? own->otherInventory.Get() : nullptr;
    // The tool is expected in the first slot of the controller's otherInventory. Without a tool or
    // a targetResource, the robot keeps its present action.
    const InventorySlot1* hand =
        equipment && !equipment->slots.empty() ? equipment->slots.front().Get() : nullptr;
    if (!hand || !hand->item) {
        Debug::LogWarning("ROBOT NEEDS TOOL BEFORE GATHER");
        return;
    }
    robotAction = RobotAction::gather;
    secondaryAction = RobotAction::gather;
}

void AICharacters::Assign() {
    Transform* player = interactingPlayer.Get();
    auto* controls = player ? player->gameObject().GetComponent<TestCharacterController>() : nullptr;
    if (!controls) {
        Debug::LogError("The robot '" + gameObject().GetName() +
                        "' has no player using it to be assigned to.");
        return;
    }
    // The seat buttons of the farm plot and the tech tree read this field; it replaces a robot
    // assigned earlier.
    controls->assignedRobot = this;
    target = player;
    robotAction = RobotAction::follow;
}

void AICharacters::SitAt(Transform& building) {
    target = &building;
    // Stopped before it is hidden, so that it stands still at the building when its seat is freed
    // and the object is activated again.
    SetActionStop();
    transform().SetPosition(building.GetPosition() + kSeatOffset);
    // Comes last, as it takes the robot out of play: OnDisable drops the mining handler, and
    // OnEnable adds it again once the seat is freed.
    gameObject().SetActive(false);
}

GameObject* AICharacters::Interactor() const {
    TestCharacterController* own = controller.Get();
    // Null when the robot has no controller; OnTriggerEnter then picks nothing up.
    return own ? &own->gameObject() : nullptr;
}

void AICharacters::PlayState(const char* state) {
    if (Animator* anim = animator.Get()) anim->Play(state);
}
