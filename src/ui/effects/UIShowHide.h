#pragma once

#include "platform/core/Component.h"

// Buttons that show and hide one object.
class UIShowHide : public platform::Component {
public:
    platform::Ref<platform::GameObject> UIActivate;

    void Awake() override;

    void ShowUI();
    void HideUI();
};

// A button that toggles one object: hidden when it is active in the scene, shown otherwise.
class UIHideShow : public platform::Component {
public:
    platform::Ref<platform::GameObject> uiToHide;

    void Awake() override;

    void Hide();
};
