/*
 * Switches referenced objects on and off through methods registered by name in Awake; an empty
 * reference makes the call do nothing.
 */
#include "ui/effects/UIShowHide.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

using namespace platform;

void UIShowHide::Awake() {
    RegisterMethod("ShowUI", &UIShowHide::ShowUI);
    RegisterMethod("HideUI", &UIShowHide::HideUI);
}

void UIShowHide::ShowUI() {
    if (GameObject* target = UIActivate.Get()) target->SetActive(true);
}

void UIShowHide::HideUI() {
    if (GameObject* target = UIActivate.Get()) target->SetActive(false);
}

void UIHideShow::Awake() { RegisterMethod("Hide", &UIHideShow::Hide); }

void UIHideShow::Hide() {
    // An object under an inactive parent reads as inactive, so it is switched on.
    if (GameObject* target = uiToHide.Get()) target->SetActive(!target->activeInHierarchy());
}
