#pragma once

#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"

// The in-game settings panel: master volume, mute, particle effects, quality level and closing.
// Nothing is stored: every value lasts until the process ends or the scene changes.
class GameSettings : public platform::Component {
public:
    platform::Ref<platform::AudioListener> audioListener;
    float masterSound = 1.0f;
    platform::Ref<platform::GameObject> buttonMute;
    platform::Ref<platform::GameObject> buttonUnMute;
    platform::Ref<platform::GameObject> disableVFXButton;
    platform::Ref<platform::GameObject> enableVFXButton;
    // The particle systems active when the panel started; later ones are never switched.
    std::vector<platform::Ref<platform::ParticleSystem>> particleSystemsScene;
    platform::Ref<platform::Slider> masterVolumeBar;  // its value becomes the global volume
    platform::Ref<platform::Dropdown> dropdown;       // quality levels
    platform::Ref<platform::GameObject> mobileUI;     // the player's on-screen controls
    platform::Ref<platform::GameObject> vfxOff;
    platform::Ref<platform::GameObject> vfxOn;
    platform::Ref<platform::GameObject> audioOn;
    platform::Ref<platform::GameObject> audioOff;

    void Awake() override;
    void Start() override;

    void Mute();
    void Unmute();
    void UpdateMasterVolume();
    void EnableVFX();
    void DisableVFX();
    void OnQualityChanged(int qualityIndex);
    void CloseSettings();

private:
    void ShowAudioIcons(bool soundOn);

    std::vector<platform::Ref<platform::GameObject>> switchedOff_;  // by DisableVFX, for EnableVFX
};
