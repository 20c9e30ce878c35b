/*
 * Lets buttons reach three handlers by their registered names; opening and closing switch the
 * panel object on and off, or do nothing when its reference is empty, and Exit ends the network
 * connection.
 */
#include "match/flow/ExitGame.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/net/client/NetworkClient.h"

ExitGame::ExitGame() {
    RegisterMethod("OpenMenu", &ExitGame::OpenMenu);
    RegisterMethod("CloseMenu", &ExitGame::CloseMenu);
    RegisterMethod("Exit", &ExitGame::Exit);
}

void ExitGame::OpenMenu() {
    if (platform::GameObject* menu = exitGameMenu.Get()) menu->SetActive(true);
}

void ExitGame::CloseMenu() {
    if (platform::GameObject* menu = exitGameMenu.Get()) menu->SetActive(false);
}

void ExitGame::Exit() { world().GetService<platform::net::NetworkClient>().Disconnect(); }
