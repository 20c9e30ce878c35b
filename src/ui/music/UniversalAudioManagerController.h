#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/PerWorld.h"

// The background music of the whole run: one controller lives, kept across scene loads. The music
// stops on entering a listed scene and starts again from its beginning on entering any other.
class UniversalAudioManagerController : public platform::Component {
public:
    static constexpr const char* kCreatedObjectName = "Universal Audio Controller";

    platform::Ref<platform::AudioSource> backgroundMusic;
    std::vector<std::string> blockScenes;  // scene names in which the music is silent
    bool bIsPlayingBackgroundMusic = false;  // whether the music was playing at the last frame
    platform::Ref<platform::AudioListener> audioListener;

    // The device's controller: the registered one, else one found in the scene, else a new object
    // with a controller and a listener (and no music until one is authored).
    static UniversalAudioManagerController* Instance();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Silence until the next change to a scene that is not listed (the intro video plays meanwhile).
    void StopMusicUntilNextScene();

private:
    void OnActiveSceneChanged(const std::string& sceneName);
    bool IsBlocked(const std::string& sceneName) const;

    static platform::PerWorld<platform::Ref<UniversalAudioManagerController>> instance;
};
