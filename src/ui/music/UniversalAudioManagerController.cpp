/*
 * Keeps one background music player per world and carries it across scene changes. Instance finds
 * or creates the controller, and Awake registers it and turns away duplicates. Update records each
 * frame whether the music plays, and the scene-change handler uses that record to decide between
 * stopping, starting and leaving things alone.
 */
#include "ui/music/UniversalAudioManagerController.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

using namespace platform;

PerWorld<Ref<UniversalAudioManagerController>> UniversalAudioManagerController::instance;

// Tries the registered controller, then one already in the scene, and creates one last. Returns
// null only when there is no current world.
UniversalAudioManagerController* UniversalAudioManagerController::Instance() {
    Ref<UniversalAudioManagerController>& current = instance.Get();
    if (current) return current.Get();
    World* world = World::Current();
    if (!world) return nullptr;
    if (auto* found = world->FindObjectOfType<UniversalAudioManagerController>()) {
        current.Reset(found);
        return found;
    }
    GameObject* go = world->CreateGameObject(kCreatedObjectName);
    auto* created = go->AddComponent<UniversalAudioManagerController>();
    go->AddComponent<AudioListener>();
    // Registered now, not only in its creation step: that step waits while a scene is being built,
    // and a second ask meanwhile must not make a second controller.
    current.Reset(created);
    return created;
}

void UniversalAudioManagerController::Awake() {
    Ref<UniversalAudioManagerController>& current = instance.Get();
    if (current && current.Get() != this) {
        // Inactive at once, so the newcomer's own music and listener never join the first ones
        // for the frame before it is gone.
        gameObject().SetActive(false);
        world().Destroy(&gameObject());
        return;
    }
    current.Reset(this);
    world().DontDestroyOnLoad(&gameObject());
    RegisterMethod("StopMusicUntilNextScene", &UniversalAudioManagerController::StopMusicUntilNextScene);
}

void UniversalAudioManagerController::Start() {
    // Music that is already playing is left alone, so it does not jump back to its start.
    if (AudioSource* music = backgroundMusic.Get(); music && !music->IsPlaying()) music->Play();
    audioListener.Reset(GetComponent<AudioListener>());
    world().ActiveSceneChanged().Add(
        [this](const std::string&, const std::string& sceneName) { OnActiveSceneChanged(sceneName); }, this);
}

void UniversalAudioManagerController::Update() {
    const AudioSource* music = backgroundMusic.Get();
    bIsPlayingBackgroundMusic = music && music->IsPlaying();
}

// The callback added in Start captures this object, so it must be removed before the object is
// gone.
void UniversalAudioManagerController::OnDestroy() { world().ActiveSceneChanged().RemoveOwner(this); }

bool UniversalAudioManagerController::IsBlocked(const std::string& sceneName) const {
    return std::find(blockScenes.begin(), blockScenes.end(), sceneName) != blockScenes.end();
}

void UniversalAudioManagerController::OnActiveSceneChanged(const std::string& sceneName) {
    AudioSource* music = backgroundMusic.Get();
    AudioListener* listener = audioListener.Get();
    // Entering a blocked scene silences music and listener; moving between two unblocked scenes
    // with music running changes nothing, so the track plays on.
    if (IsBlocked(sceneName)) {
        if (bIsPlayingBackgroundMusic) {
            if (listener) listener->SetEnabled(false);
            if (music) music->Stop();
        }
        return;
    }
    if (!bIsPlayingBackgroundMusic) {
        if (listener) listener->SetEnabled(true);
        if (music) music->Play();  // from its start
    }
}

// The next Update records the silence, and the next change to an unblocked scene then starts the
// music again.
void UniversalAudioManagerController::StopMusicUntilNextScene() {
    if (AudioSource* music = backgroundMusic.Get()) music->Stop();
}
