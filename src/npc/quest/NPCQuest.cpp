/*
 * Runs an NPC's quest windows and the check of what was handed over. Start fills
 * inventoryItemsNeeded from itemsNeededQuest; Interact opens the windows and holds the player
 * still; StopInteracting, also reached through Escape, reverses both. interactingPlayer remembers
 * who was held, so that the same character is released. CheckGivenItems compares the needed list
 * with the received inventory and reports the result as a notice.
 */
#include "npc/quest/NPCQuest.h"

#include "items/Inventory1.h"
#include "items/Item1.h"
#include "items/mining/GlobalResourcesMined.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "player/interaction/TestCharacterController.h"
#include "player/locomotion/ThirdPersonControllerV2.h"
#include "ui/toasts/GameNotice.h"

using namespace platform;

namespace {

void SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* go = object.Get()) go->SetActive(active);
}

// The interaction component and the movement component of the character a transform belongs to.
TestCharacterController* InteractionOf(Transform* player) {
    if (!player) return nullptr;
    if (auto* own = player->GetComponent<TestCharacterController>()) return own;
    return player->GetComponentInChildren<TestCharacterController>(true);
}

ThirdPersonControllerV2* MovementOf(Transform* player, TestCharacterController* interaction) {
    // The interaction component's own link to the controller is preferred; without it the search
    // goes up the hierarchy from the player.
    if (interaction && interaction->mainController) return interaction->mainController.Get();
    return player ? player->GetComponentInParent<ThirdPersonControllerV2>() : nullptr;
}

void SetPlayerCanMove(Transform* player, bool canMove) {
    TestCharacterController* interaction = InteractionOf(player);
    // Two switches are kept in step, this flag and the movement component's block. Either
    // component may be missing without stopping the other.
    if (interaction) interaction->canMove = canMove;
    ThirdPersonControllerV2* movement = MovementOf(player, interaction);
    if (!movement) return;
    if (canMove) {
        movement->UnblockMovement();
    } else {
        movement->BlockMovement();
    }
}

}  // namespace

void NPCQuest::Awake() {
    RegisterMethod("StopInteracting", &NPCQuest::StopInteracting);
    RegisterMethod("OpenResourcesMenu", &NPCQuest::OpenResourcesMenu);
    RegisterMethod("CheckGivenItems", &NPCQuest::CheckGivenItems);
}

void NPCQuest::OnEnable() {
    GlobalResourcesMined::NewResourceMinedEvent.Add([this] { NewResourceMined(); }, this);
}

void NPCQuest::OnDisable() { GlobalResourcesMined::NewResourceMinedEvent.RemoveOwner(this); }

void NPCQuest::NewResourceMined() {}

void NPCQuest::Start() {
    Inventory1* needed = inventoryItemsNeeded.Get();
    if (!needed) {
        world().GetLog().Error("NPCQuest on " + gameObject().GetName() + " has no inventory to list the needed items.");
        // CheckGivenItems still works after this return, as it reads itemsNeededQuest and not this
        // inventory.
        return;
    }
    for (const auto& ref : itemsNeededQuest) {
        if (Item1* item = ref.Get()) needed->AddMaterial(*item);
    }
}

void NPCQuest::Update() {
    if (isInteracting && world().GetService<Input>().GetKeyDown(KeyCode::Escape)) StopInteracting();
}

void NPCQuest::Interact(GameObject& go) {
    SetActive(robotUI, true);
    SetActive(otherUI, true);
    interactingPlayer = &go.transform();
    SetPlayerCanMove(interactingPlayer.Get(), false);
    isInteracting = true;
}

void NPCQuest::StopInteracting() {
    SetActive(robotUI, false);
    SetActive(otherUI, false);
    // The player is released before the reference is cleared; the other way round the call would
    // get null and leave the movement blocked.
    SetPlayerCanMove(interactingPlayer.Get(), true);
    interactingPlayer = nullptr;
    isInteracting = false;
}

// Hides just the first window: the interaction stays on, the player stays blocked and Escape still
// ends it.
void NPCQuest::OpenResourcesMenu() { SetActive(robotUI, false); }

void NPCQuest::CheckGivenItems() {
    Inventory1* received = inventoryItemsReceived.Get();
    for (const auto& ref : itemsNeededQuest) {
        const Item1* item = ref.Get();
        if (!item) continue;  // a needed item that no longer exists can't be asked for
        // The first missing item ends the check: with A and B needed and only A received, A passes
        // and B brings the warning. Without a received inventory any needed item that still exists
        // counts as missing, while an empty needed list goes straight to success.
        if (!received || !received->HasItem(*item)) {
            world().GetLog().Info("Not all objects in list1 exist in list2");
            GameNotice::Show(AlertTypeEnum::WARNING, "Something the quest asks for is still missing.");
            return;
        }
    }
    world().GetLog().Info("All objects in list1 exist in list2");
    GameNotice::Show(AlertTypeEnum::SUCCES, "Everything the quest asks for has been handed over.");
}
