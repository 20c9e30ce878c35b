/*
 * Drives the interaction component from frame to frame: start-up, keys, the shooting pose, menus
 * and the spending of boosts. Awake has to fill `view` before ownership is asked for, and Start
 * then switches a remote copy off. For a player, each Update reads the keys, aims and runs down
 * the shot timer; player and robot alike end it with the pull of dropped items. The keys and the
 * menu functions share `canMove`, and both boost buttons lead to one function that lowers the
 * tracker's count and then stores it.
 */
#include "player/interaction/TestCharacterController.h"

#include <string>

#include "identity/store/IAPsTracker.h"
#include "persistence/CloudKeys.h"
#include "persistence/CloudSave.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "player/interaction/ItemDescriptionPanel.h"
#include "player/locomotion/ThirdPersonControllerV2.h"

using namespace platform;

void TestCharacterController::Awake() {
    // Bound to buttons.
    RegisterMethod("OpenCraftingMenu", &TestCharacterController::OpenCraftingMenu);
    RegisterMethod("CloseCraftingMenu", &TestCharacterController::CloseCraftingMenu);
    RegisterMethod("UseSword", &TestCharacterController::UseSword);
    RegisterMethod("UseShield", &TestCharacterController::UseShield);
    RegisterMethod("ActivatePowerUp", &TestCharacterController::ActivatePowerUp);
    if (!view) view = GetComponentInParent<net::NetworkView>(true);
}

// Without a view the copy counts as local, so a character with no network identity runs as its
// owner's.
bool TestCharacterController::IsRemoteCopy() const {
    const net::NetworkView* v = view.Get();
    return v && !v->IsMine();
}

// Contacts count only on the owner's copy of a player. A remote copy deactivates itself at its start,
// but a contact can come in the physics step before that.
bool TestCharacterController::HandlesContacts() const { return !isAI && !IsRemoteCopy(); }

void TestCharacterController::Start() {
    // Tested before `isAI`, so a robot's remote copy is switched off too, and none of the set-up
    // below runs on it.
    if (IsRemoteCopy()) {
        gameObject().SetActive(false);
        return;
    }
    flyToMeItems.clear();
    if (!isAI) {
        if (GameObject* ui = buildingUI.Get()) {
            ui->SetActive(false);
        } else {
            Debug::LogWarning("Building UI is null. You might want to add the reference to it");
        }
    }
    const IAPsTracker* tracker = IAPsTracker::instance.Get().Get();
    // A missing tracker counts as no boosts. With a count of 2 the button keeps the state it
    // already had; nothing here switches it on.
    if (GameObject* sword = useSwordButton.Get(); sword && (!tracker || tracker->boost1amount <= 0)) {
        sword->SetActive(false);
    }
    if (GameObject* shield = useShieldButton.Get(); shield && (!tracker || tracker->boost2amount <= 0)) {
        shield->SetActive(false);
    }
}

void TestCharacterController::Update() {
    // The pin comes first because FlyToMe takes this component's position as the goal of the pull.
    transform().SetLocalPosition(defaultPos);
    if (!isAI) {
        ReadMenuKeys();
        Aim();
        UpdateShootingPose();
    }
    FlyToMe(world().DeltaTime());
}

// P wins when it goes down in the same frame as Escape. Escape needs no open menu: it shows the
// mobile controls and sets `canMove` in any case.
void TestCharacterController::ReadMenuKeys() {
    const Input& input = world().GetService<Input>();
    if (input.GetKeyDown(KeyCode::P)) {
        if (GameObject* menu = personalCrafting.Get()) menu->SetActive(true);
        canMove = false;
    } else if (input.GetKeyDown(KeyCode::Escape)) {
        if (GameObject* menu = personalCrafting.Get()) menu->SetActive(false);
        if (GameObject* controls = mobileUI.Get()) controls->SetActive(true);
        canMove = true;
    }
    if (input.GetKeyDown(KeyCode::Space)) SetAnimatorBool("Jump", true);
    if (input.GetKeyDown(KeyCode::B)) {
        if (GameObject* ui = buildingUI.Get()) ui->SetActive(!ui->activeSelf());
    }
}

// The countdown runs only from a value above zero, so code that sets `isShooting` has to set the
// timer as well. From 0.3 with frames of 0.125 s the timer goes 0.175, 0.05, then below zero, and
// the third frame ends the pose and refills the timer.
void TestCharacterController::UpdateShootingPose() {
    if (!isShooting || shootTimer <= 0.0f) return;
    shootTimer -= world().DeltaTime();
    if (shootTimer <= 0.0f) {
        SetAnimatorBool("isShooting", false);
        isShooting = false;
        shootTimer = shootDuration;
    }
}

// ---------------------------------------------------------------------------------------------
// Menus and boosts

void TestCharacterController::OpenCraftingMenu() {
    if (GameObject* menu = personalCrafting.Get()) menu->SetActive(true);
    canMove = false;
    if (ThirdPersonControllerV2* controller = mainController.Get()) controller->BlockMovement();
}

void TestCharacterController::CloseCraftingMenu() {
    if (GameObject* menu = personalCrafting.Get()) menu->SetActive(false);
    if (GameObject* controls = mobileUI.Get()) controls->SetActive(true);
    canMove = true;
    if (ThirdPersonControllerV2* controller = mainController.Get()) controller->UnblockMovement();
    if (IItemDescriptionPanel* panel = DescriptionPanel()) panel->HideUI();
}

void TestCharacterController::UseSword() { SpendBoost(0); }
void TestCharacterController::UseShield() { SpendBoost(1); }

// type 0 is the sword (boost1amount, "iap_boost1"), 1 the shield (boost2amount, "iap_boost2").
void TestCharacterController::SpendBoost(int type) {
    // Without a tracker `count` stays null, and the call only hides the button.
    IAPsTracker* tracker = IAPsTracker::instance.Get().Get();
    int32_t* count = tracker ? (type == 0 ? &tracker->boost1amount : &tracker->boost2amount) : nullptr;
    if (count && *count > 0) {
        if (ThirdPersonControllerV2* controller = mainController.Get()) {
            // Lowered only once a character is there to take the power-up. From 3 the count
            // becomes 2, and "2" is what gets stored; if there is no store, the lower count and
            // the power-up still stand for this session.
            --*count;
            controller->SetPowerUP(type);
            const char* key = type == 0 ? CloudKeys::Boost1 : CloudKeys::Boost2;
            if (CloudSave* save = CloudSave::Instance()) {
                save->SaveEntry(key, std::to_string(*count));
            } else {
                Debug::LogError(
                    std::string("No cloud store on this device: '").append(key).append("' is not saved."));
            }
        } else {
            Debug::LogError("'" + gameObject().GetName() +
                            "' has no character to power up; the boost is kept.");
        }
    }
    // Reached on every path, so one press hides the button whether the boost was spent, kept or
    // not there at all.
    GameObject* button = (type == 0 ? useSwordButton : useShieldButton).Get();
    if (button) button->SetActive(false);
}

void TestCharacterController::ActivatePowerUp() {
    if (GameObject* sword = powerUP.Get()) sword->SetActive(true);
}

void TestCharacterController::RemoveCollidersRecursively(Transform& parent) {
    const std::vector<Transform*> children = parent.Children();
    for (Transform* child : children) {
        for (Collider* collider : child->gameObject().GetComponents<Collider>()) world().Destroy(collider);
        RemoveCollidersRecursively(*child);
    }
}

// ---------------------------------------------------------------------------------------------
// Small helpers

IInteractable* TestCharacterController::CurrentInteractable() const {
    // A cast of a null pointer gives null, so an empty target and one without the interface look
    // the same to the caller.
    return dynamic_cast<IInteractable*>(currentInteractable.Get());
}

// Kept once found. The aim asks every frame, so a scene without the panel is searched again at most
// once a second rather than on every frame.
IItemDescriptionPanel* TestCharacterController::DescriptionPanel() {
    if (auto* panel = dynamic_cast<IItemDescriptionPanel*>(descriptionPanel_.Get())) return panel;
    // Unscaled time keeps the wait at a real second even when game time is slowed or stopped.
    const double now = world().GetTime().unscaledTime;
    if (now < nextPanelSearch_) return nullptr;
    auto* found = world().FindObjectOfType<IItemDescriptionPanel>();
    descriptionPanel_ = dynamic_cast<Component*>(found);
    // A failed search at 10.0 lets the next one run at 11.0. A successful search sets no wait, so
    // if the kept reference later yields nothing, the next call searches at once.
    if (!found) nextPanelSearch_ = now + kPanelSearchInterval;
    return found;
}

void TestCharacterController::SetAnimatorBool(const char* name, bool value) {
    if (Animator* a = animator.Get()) a->SetBool(name, value);
}

void TestCharacterController::PlayAnimatorState(const char* state) {
    if (Animator* a = animator.Get()) a->Play(state);
}
