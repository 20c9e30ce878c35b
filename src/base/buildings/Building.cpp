/*
 * Opens a building's canvas for the player who interacts with it and gives control back when it
 * closes. Interact records the player and blocks their movement; Close undoes both, reached
 * through Escape in Update or through the CloseInventory button. In between, Upgrade and GoBack
 * swap the ordinary menus with the upgrade menu without ending the interaction.
 */
#include "base/buildings/Building.h"

#include "items/IItemCarrier.h"
#include "items/hotbar/GlobalItemDescription.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "player/interaction/TestCharacterController.h"
#include "player/locomotion/ThirdPersonControllerV2.h"

using namespace platform;

namespace {
// The player's interaction component on the interacting object, and its movement component.
TestCharacterController* PlayerOf(Transform* player) {
    // Also null when the object has no such component, so callers need one test for both cases.
    return player ? player->gameObject().GetComponent<TestCharacterController>() : nullptr;
}
}  // namespace

void Building::Awake() {
    Item1::Awake();
    // Bound to the buttons of the building's canvas.
    RegisterMethod("CloseInventory", &Building::CloseInventory);
    RegisterMethod("Upgrade", &Building::Upgrade);
    RegisterMethod("GoBack", &Building::GoBack);
}

void Building::Start() {
    Item1::Start();
    if (GameObject* canvas = inventoryCanvas.Get())
        inventory = canvas->GetComponentInChildren<Inventory1>(true);
}

void Building::Interact(GameObject& go) {
    interactingPlayer = &go.transform();
    if (TestCharacterController* player = PlayerOf(&go.transform())) {
        player->canMove = false;
        if (ThirdPersonControllerV2* movement = player->mainController.Get()) movement->BlockMovement();
    }
    if (GameObject* canvas = inventoryCanvas.Get()) canvas->SetActive(true);
    interacting = true;
    ShowMenus(true);
    if (GameObject* menu = upgradeMenu.Get()) menu->SetActive(false);
}

void Building::Update() {
    // Escape counts only while the building is in use, and unlike the close button it leaves the
    // item description panel as it is.
    if (interacting && world().GetService<Input>().GetKeyDown(KeyCode::Escape)) Close(false);
}

void Building::CloseInventory() { Close(true); }

// Gives a result only between Interact and Close, because Close empties interactingPlayer.
Inventory1* Building::UserInventory() const {
    const Transform* user = interactingPlayer.Get();
    const auto* carrier = user ? user->gameObject().GetComponent<IItemCarrier>() : nullptr;
    return carrier ? carrier->CarriedInventory() : nullptr;
}

// Unblocks the player before interactingPlayer is reset, since afterwards there is no way left to
// reach them. With no player recorded it still hides the canvas and menus.
void Building::Close(bool hideDescription) {
    interacting = false;
    if (TestCharacterController* player = PlayerOf(interactingPlayer.Get())) {
        player->canMove = true;
        if (ThirdPersonControllerV2* movement = player->mainController.Get()) movement->UnblockMovement();
    }
    if (GameObject* canvas = inventoryCanvas.Get()) canvas->SetActive(false);
    interactingPlayer.Reset();
    ShowMenus(false);
    if (hideDescription) {
        if (GlobalItemDescription* panel = GlobalItemDescription::Instance()) panel->HideUI();
    }
    if (GameObject* menu = upgradeMenu.Get()) menu->SetActive(false);
}

void Building::Upgrade() {
    ShowMenus(false);
    if (GameObject* menu = upgradeMenu.Get()) menu->SetActive(true);
}

void Building::GoBack() {
    ShowMenus(true);
    if (GameObject* menu = upgradeMenu.Get()) menu->SetActive(false);
}

// Empty entries in the list are skipped.
void Building::ShowMenus(bool show) {
    for (const auto& menu : nonUpgradeMenus) {
        if (GameObject* m = menu.Get()) m->SetActive(show);
    }
}
