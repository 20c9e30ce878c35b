/*
 * Takes the local player's character into a conversation and back out. OnTriggerEnter decides who
 * may start one and launches EnterConversation, a coroutine that pauses once before it switches
 * camera, view and cursor. inConversation_ ties the two directions together: it is set before the
 * pause, Recover clears it, and the coroutine checks it on waking.
 */
#include "npc/conversation/NpcDialog.h"

#include "platform/async/Owned.h"
#include "platform/input/Input.h"
#include "platform/input/InputActions.h"
#include "platform/net/client/LocalObjects.h"
#include "platform/net/client/NetworkView.h"
#include "platform/physics/Collider.h"

using namespace platform;

namespace {

void SetInputActionsEnabled(Transform* character, bool enabled) {
    if (!character) return;
    if (InputActions* actions = character->GetComponent<InputActions>()) actions->SetEnabled(enabled);
}

}  // namespace

void NpcDialog::OnTriggerEnter(Collider& other) {
    // Only this phone's own character: never a copy of another player's.
    const bool local = net::IsThisClients(other.GetComponentInParent<net::NetworkView>());
    if (!other.CompareTag("Player") || !local || inConversation_) return;
    // Handed over by value as a Ref, because the coroutine looks the character up again after its
    // wait, when this call has long returned.
    Ref<Transform> entered(&other.transform());
    FireAndForget(StartAsOwner(*this, [&] { return EnterConversation(entered); }));
}

Task<void> NpcDialog::EnterConversation(Ref<Transform> entered) {
    // Set ahead of the wait, so another trigger during it is turned away.
    inConversation_ = true;
    avatar = entered;
    SetInputActionsEnabled(avatar.Get(), false);

    co_await Delay(50);
    // Recover has already given the input back by then; going on would hide the gameplay camera
    // with no conversation on.
    if (!inConversation_) co_return;  // ended again during the wait

    // The character may have left the game during the wait.
    Transform* character = avatar.Get();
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

void NpcDialog::Recover() {
    if (!inConversation_) return;
    inConversation_ = false;
    SetInputActionsEnabled(avatar.Get(), true);
    if (GameObject* camera = mainCamera.Get()) camera->SetActive(true);
    if (GameObject* view = toActivate.Get()) view->SetActive(false);
    Input& input = world().GetService<Input>();
    input.SetCursorVisible(false);
    input.SetCursorLockState(CursorLockMode::Locked);
}
