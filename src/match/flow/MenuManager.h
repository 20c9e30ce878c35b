#pragma once

#include "platform/core/Component.h"

// Main-menu buttons that only log what they would start.
class MenuManager : public platform::Component {
public:
    MenuManager();

    void ContinuGame();
    void NewGame();
    void OptionsGame();
    void ExitGame();
};
