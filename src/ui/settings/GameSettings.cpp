/*
 * Applies each control of the panel straight to the shared audio, quality and particle objects and
 * swaps the matching on and off icons. Awake registers the handlers by name before Start binds the
 * dropdown to one of them. Start also takes the list of particle systems that DisableVFX works
 * through, and switchedOff_ carries the result to EnableVFX.
 */
#include "ui/settings/GameSettings.h"

#include "platform/audio/Audio.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/QualitySettings.h"

using namespace platform;

namespace {
// An unset reference is skipped, so the panel works with icons left out.
void SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* go = object.Get()) go->SetActive(active);
}
}  // namespace

void GameSettings::Awake() {
    RegisterMethod("Mute", &GameSettings::Mute);
    RegisterMethod("Unmute", &GameSettings::Unmute);
    RegisterMethod("UpdateMasterVolume", &GameSettings::UpdateMasterVolume);
    RegisterMethod("EnableVFX", &GameSettings::EnableVFX);
    RegisterMethod("DisableVFX", &GameSettings::DisableVFX);
    RegisterMethod("OnQualityChanged", &GameSettings::OnQualityChanged);
    RegisterMethod("CloseSettings", &GameSettings::CloseSettings);
}

void GameSettings::Start() {
    particleSystemsScene.clear();
    for (ParticleSystem* system : world().FindObjectsOfType<ParticleSystem>()) particleSystemsScene.emplace_back(system);
    // Bound by name, so a panel destroyed before its dropdown is simply skipped.
    if (Dropdown* qualityDropdown = dropdown.Get()) qualityDropdown->onValueChanged.AddCall(this, "OnQualityChanged");
}

void GameSettings::ShowAudioIcons(bool soundOn) {
    SetActive(audioOn, soundOn);
    SetActive(audioOff, !soundOn);
}

void GameSettings::Mute() {
    world().GetService<Audio>().SetListenerVolume(0.0f);
    ShowAudioIcons(false);
}

void GameSettings::Unmute() {
    world().GetService<Audio>().SetListenerVolume(1.0f);
    ShowAudioIcons(true);
}

void GameSettings::UpdateMasterVolume() {
    Slider* slider = masterVolumeBar.Get();
    if (!slider) {
        world().GetLog().Error("The settings panel has no volume slider to read.");
        return;
    }
    Audio& audio = world().GetService<Audio>();
    audio.SetListenerVolume(slider->GetValue());
    // Read back from the audio service, so the icon follows the volume in force: 0 shows the off
    // icon, anything else the on icon.
    ShowAudioIcons(audio.ListenerVolume() != 0.0f);
}

void GameSettings::DisableVFX() {
    // Only the effects switched off here come back on: one the game had off stays off.
    for (const auto& system : particleSystemsScene) {
        ParticleSystem* ps = system.Get();
        // Switching an object off clears its own active flag, so an object with several systems is
        // listed once and a second call adds nothing.
        if (!ps || !ps->gameObject().activeSelf()) continue;
        ps->gameObject().SetActive(false);
        switchedOff_.emplace_back(&ps->gameObject());
    }
    SetActive(vfxOn, false);
    SetActive(vfxOff, true);
}

void GameSettings::EnableVFX() {
    for (const auto& object : switchedOff_) SetActive(object, true);
    // Emptied, so that a later EnableVFX does not turn on an object the game has since switched
    // off.
    switchedOff_.clear();
    SetActive(vfxOn, true);
    SetActive(vfxOff, false);
}

void GameSettings::OnQualityChanged(int qualityIndex) {
    QualitySettings& quality = world().GetService<QualitySettings>();
    // With 3 levels, 0 to 2 pass and any other index leaves the level as it is.
    if (qualityIndex < 0 || qualityIndex >= quality.Count()) return;
    quality.SetQualityLevel(qualityIndex);
}

void GameSettings::CloseSettings() {
    SetActive(mobileUI, true);
    gameObject().SetActive(false);
}
