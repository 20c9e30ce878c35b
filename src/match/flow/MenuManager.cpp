/*
 * Registers four methods by name, each writing one log line and changing no state or scene, so
 * what a button is bound to is the registered string and not the C++ name.
 */
#include "match/flow/MenuManager.h"

#include "platform/log/Log.h"

MenuManager::MenuManager() {
    RegisterMethod("ContinuGame", &MenuManager::ContinuGame);
    RegisterMethod("NewGame", &MenuManager::NewGame);
    RegisterMethod("OptionsGame", &MenuManager::OptionsGame);
    RegisterMethod("ExitGame", &MenuManager::ExitGame);
}

void MenuManager::ContinuGame() { platform::Debug::Log("Create Continu Level Game"); }
void MenuManager::NewGame() { platform::Debug::Log("Create New Level Game"); }
void MenuManager::OptionsGame() { platform::Debug::Log("Create Option Game"); }
void MenuManager::ExitGame() { platform::Debug::Log("Create Exit Level Game"); }
