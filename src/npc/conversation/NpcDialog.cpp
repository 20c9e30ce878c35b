/*
 * Entering the trigger starts an owned task that disables the character's input, waits, then
 * places the character and switches cameras and cursor. The task and Recover() share the stored
 * avatar, so Recover() acts on whoever entered last.
 */
#include "npc/conversation/NpcDialog.h"

#include "platform/async/Owned.h"
#include "platform/input/Input.h"
#include "platform/input/InputActions.h"
#include "platform/physics/Collider.h"

using namespace platform;

namespace {

// Does nothing for a missing character or one without InputActions, so both callers can pass an
// unchecked reference.
void SetInputActionsEnabled(Transform* character, bool enabled) {
    if (!character) return;
    if (InputActions* actions = character->GetComponent<InputActions>()) actions->SetEnabled(enabled);
}

}  // namespace

void NpcDialog::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player")) return;
    Ref<Transform> entered(&other.transform());
    FireAndForget(StartAsOwner(*this, [&] { return EnterConversation(entered); }));
}

// The reference is taken by value, so the task has its own copy after OnTriggerEnter has returned.
Task<void> NpcDialog::EnterConversation(Ref<Transform> entered) {
    avatar = entered;
    SetInputActionsEnabled(avatar.Get(), false);

    co_await Delay(50);

    // The character may have left the game during the wait.
    Transform* character = avatar.Get();
    // If the character is gone only the move is skipped; the view and cursor still switch.
    if (character) {
        if (Transform* point = standingPoint.Get()) {
            character->SetPositionAndRotation(point->GetPosition(), point->GetRotation());
        }
    }
    if (GameObject* camera = mainCamera.Get()) camera->SetActive(false);
    if (GameObject* view = toActivate.Get()) view->SetActive(true);
    Input& input = world().GetService<Input>();
    input.SetCursorVisible(true);
    input.SetCursorLockState(CursorLockMode::None);
}

// The character stays where it stands; only input, cameras and cursor are reverted.
void NpcDialog::Recover() {
    SetInputActionsEnabled(avatar.Get(), true);
    if (GameObject* camera = mainCamera.Get()) camera->SetActive(true);
    if (GameObject* view = toActivate.Get()) view->SetActive(false);
    Input& input = world().GetService<Input>();
    input.SetCursorVisible(false);
    input.SetCursorLockState(CursorLockMode::Locked);
}
