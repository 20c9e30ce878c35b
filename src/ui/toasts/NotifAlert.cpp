/*
 * Start picks the prefix and sprite from the type once, so a later change of type has no effect,
 * while the message and duration are read at each showing. ShowTime activates the object and
 * starts the coroutine that fills, waits and hides; showing_ keeps its handle so that a new call
 * can replace it.
 */
#include "ui/toasts/NotifAlert.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

using namespace platform;

void NotifAlert::Awake() { RegisterMethod("ShowTime", &NotifAlert::ShowTime); }

void NotifAlert::Start() {
    switch (type) {
        case AlertTypeEnum::INFO:
            prefix = "[INFORMATION] ";
            break;
        case AlertTypeEnum::WARNING:
            prefix = "[WARNING] ";
            break;
        case AlertTypeEnum::ERROR:
            prefix = "[ERROR] ";
            break;
        case AlertTypeEnum::SUCCES:
            prefix.clear();
            break;
        default:
            return;  // an unknown type leaves the prefix and the sprite unset
    }
    // The switch has returned for values outside the four types, so the index lies within the
    // array.
    alertImgSelected = alertImg[static_cast<size_t>(type)];
}

void NotifAlert::ShowTime() {
    GameObject* toast = notif.Get();
    if (!toast) {
        world().GetLog().Error("The toast on '" + gameObject().GetName() + "' has no object to show.");
        return;
    }
    toast->SetActive(true);
    // Shown again while showing: the new message gets its full time instead of the old one's rest.
    if (showing_.IsRunning()) StopCoroutine(showing_);
    showing_ = StartCoroutine(ShowRoutine());
}

Routine NotifAlert::ShowRoutine() {
    GameObject* toast = notif.Get();
    if (!toast) co_return;
    if (auto* image = toast->GetComponent<Image>()) image->sprite = alertImgSelected;
    // The second child is asked for only when there are at least two.
    Transform* labelHolder = toast->transform().ChildCount() > 1 ? toast->transform().GetChild(1) : nullptr;
    Text* label = labelHolder ? labelHolder->gameObject().GetComponent<Text>() : nullptr;
    if (label) {
        label->text.assign(prefix).append(message);
    } else {
        world().GetLog().Error("The toast '" + toast->GetName() + "' has no text label on its second child.");
    }
    co_await WaitForSeconds{secondTimeShow};
    // Looked up again because the object may have been destroyed during the wait.
    if (GameObject* shown = notif.Get()) shown->SetActive(false);
}
