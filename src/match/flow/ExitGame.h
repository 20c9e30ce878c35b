#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

// The in-game exit panel. Exiting only disconnects; the disconnect handler brings the main menu, and
// nothing (best wave, upgrade points) is saved on this road.
class ExitGame : public platform::Component {
public:
    ExitGame();

    platform::Ref<platform::GameObject> exitGameMenu;  // the confirmation panel

    void OpenMenu();
    void CloseMenu();
    void Exit();
};
