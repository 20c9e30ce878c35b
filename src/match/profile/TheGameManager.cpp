/*
 * Keeps one registered profile per world and passes the typed nickname on to the cloud store.
 * Awake registers the first instance, and Instance returns it or null, so callers have to check.
 */
#include "match/profile/TheGameManager.h"

#include "persistence/CloudKeys.h"
#include "persistence/CloudSave.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

platform::PerWorld<platform::Ref<TheGameManager>> TheGameManager::_instance;

TheGameManager* TheGameManager::Instance() { return _instance->Get(); }

TheGameManager::TheGameManager() { RegisterMethod("UpdatePlayerName", &TheGameManager::UpdatePlayerName); }

void TheGameManager::Awake() {
    TheGameManager* registered = _instance->Get();
    // A second profile removes its whole object and leaves the registration alone.
    if (registered && registered != this) {
        world().Destroy(&gameObject());
    } else {
        *_instance = this;
    }
    world().DontDestroyOnLoad(&gameObject());
}

void TheGameManager::UpdatePlayerName() {
    platform::InputField* field = inputField.Get();
    if (!field) {
        platform::Debug::LogError("The profile has no nickname field; the nickname is unchanged.");
        return;
    }
    // The name is stored before the cloud check, so it holds even when it cannot be saved.
    playerName = field->GetText();
    CloudSave* cloud = CloudSave::Instance();
    if (!cloud) {
        platform::Debug::LogError("No cloud save on this device; the nickname is kept but not saved.");
        return;
    }
    cloud->SaveEntry(CloudKeys::NickName, playerName);
}
