/*
 * Builds the settings panel row by row, then adds the components that act on it and joins both
 * sides with pointers and with method names given as strings. A click or a changed value leaves a
 * widget through onClick or onValueChanged and ends in GameSettings, in the quality handler or in
 * a lambda that switches the renderer's particles. The parts of one row share a vertical offset,
 * so moving a row means changing its caption, its controls and its lamps together. Starting values
 * are set before the events are joined, so building the panel triggers none of the handlers added
 * here.
 */
#include "content/SettingsPanel.h"

#include <algorithm>

#include "content/HudWidgets.h"
#include "items/hotbar/GlobalItemDescription.h"
#include "platform/core/World.h"
#include "platform/render/QualitySettings.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "ui/settings/GameSettings.h"
#include "ui/settings/QualityHandler.h"
#include "ui/settings/QualityListChange.h"

using namespace platform;
using namespace content::hud;

namespace content {

namespace {

constexpr Color kPanelColour{0.05f, 0.06f, 0.1f, 0.92f};
constexpr Color kButtonColour{0.2f, 0.3f, 0.45f, 0.95f};
constexpr Color kCloseColour{0.35f, 0.35f, 0.4f, 0.95f};
constexpr Color kTrackColour{0.15f, 0.17f, 0.22f, 1.0f};
constexpr Color kOnColour{0.3f, 0.8f, 0.4f, 1.0f};
constexpr Color kOffColour{0.8f, 0.3f, 0.25f, 1.0f};

// A row: its caption on the left and room for its control on the right.
void Caption(Transform& panel, const char* text, float y) {
    // The object's name comes from the text, so "Volume" makes "VolumeCaption"; two rows with the
    // same text would also share a name.
    Label(panel, std::string(text) + "Caption", text, 22.0f,
          {kTop, kTop, glm::vec2(-130.0f, y), glm::vec2(200.0f, 44.0f)}, TextAnchor::MiddleLeft);
}

// A small lamp beside a row: which of the pair shows tells the state.
GameObject* Lamp(Transform& panel, const char* name, float y, Color colour) {
    // The lamps of a pair are placed on the same spot, so the one that is not wanted has to be
    // inactive, not merely behind the other.
    GameObject* lamp = Widget(panel, name, {kTop, kTop, glm::vec2(250.0f, y), glm::vec2(16.0f)});
    AddImage(*lamp, colour, false);
    return lamp;
}

}  // namespace

// The returned component lives on the panel object, which is already inactive when the caller
// receives it.
GameSettings* BuildSettingsPanel(Transform& canvas, GlobalItemDescription& itemPanel, GameObject& controls) {
    World& world = canvas.gameObject().world();
    Button* open = AddButton(canvas, "SettingsButton", "SETTINGS",
                             {kTopRight, kTopRight, glm::vec2(-20.0f, -200.0f), glm::vec2(160.0f, 48.0f)},
                             kButtonColour, 20.0f);

    GameObject* panelObject =
        Widget(canvas, "SettingsPanel", {kCentre, kCentre, glm::vec2(0.0f), glm::vec2(560.0f, 420.0f)});
    AddImage(*panelObject, kPanelColour, true);  // takes the clicks meant for what lies under it
    Transform& panel = panelObject->transform();
    Label(panel, "Title", "SETTINGS", 30.0f, {kTop, kTop, glm::vec2(0.0f, -16.0f), glm::vec2(400.0f, 44.0f)});

    Caption(panel, "Volume", -80.0f);
    GameObject* track = Widget(panel, "VolumeSlider", {kTop, kTop, glm::vec2(110.0f, -80.0f), glm::vec2(240.0f, 28.0f)});
    AddImage(*track, kTrackColour, true);
    auto* volume = track->AddComponent<Slider>();
    // Full volume as the starting position. The listener is added further down, so this does not
    // reach UpdateMasterVolume.
    volume->SetValue(1.0f);

    Caption(panel, "Sound", -140.0f);
    // The two buttons together fill the width of the slider above: 116 wide around 50 and 172,
    // they run from -8 to 108 and from 114 to 230, which leaves a gap of 6 and room for the lamp
    // at 250.
    Button* mute = AddButton(panel, "MuteButton", "MUTE",
                             {kTop, kTop, glm::vec2(50.0f, -140.0f), glm::vec2(116.0f, 44.0f)}, kButtonColour, 20.0f);
    Button* unmute = AddButton(panel, "UnmuteButton", "UNMUTE",
                               {kTop, kTop, glm::vec2(172.0f, -140.0f), glm::vec2(116.0f, 44.0f)}, kButtonColour,
                               20.0f);

    Caption(panel, "Effects", -200.0f);
    Button* vfxOff = AddButton(panel, "DisableVFXButton", "OFF",
                               {kTop, kTop, glm::vec2(50.0f, -200.0f), glm::vec2(116.0f, 44.0f)}, kButtonColour,
                               20.0f);
    Button* vfxOn = AddButton(panel, "EnableVFXButton", "ON",
                              {kTop, kTop, glm::vec2(172.0f, -200.0f), glm::vec2(116.0f, 44.0f)}, kButtonColour,
                              20.0f);

    Caption(panel, "Quality", -260.0f);
    GameObject* choice = Widget(panel, "QualityDropdown", {kTop, kTop, glm::vec2(110.0f, -260.0f), glm::vec2(240.0f, 40.0f)});
    AddImage(*choice, kTrackColour, true);
    auto* quality = choice->AddComponent<Dropdown>();
    quality->captionText = Label(choice->transform(), "Caption", "", 20.0f);
    const QualitySettings& levels = world.GetService<QualitySettings>();
    // The options go in before the value, so that the current level's index has an entry to point
    // at. The value is set without notifying because it mirrors the level in force and is not a
    // choice by the player.
    quality->AddOptions(levels.Names());
    quality->SetValueWithoutNotify(levels.GetQualityLevel());
    quality->RefreshShownValue();

    Button* close = AddButton(panel, "CloseButton", "CLOSE",
                              {kBottom, kBottom, glm::vec2(0.0f, 20.0f), glm::vec2(200.0f, 50.0f)}, kCloseColour, 22.0f);

    auto* settings = panelObject->AddComponent<GameSettings>();
    settings->masterVolumeBar = volume;
    settings->dropdown = quality;  // the panel binds the list itself
    settings->mobileUI = &controls;
    settings->buttonMute = &mute->gameObject();
    settings->buttonUnMute = &unmute->gameObject();
    settings->disableVFXButton = &vfxOff->gameObject();
    settings->enableVFXButton = &vfxOn->gameObject();
    // Both pairs start with the "on" lamp showing; the "off" lamps are hidden just below.
    settings->audioOn = Lamp(panel, "SoundOnLamp", -140.0f, kOnColour);
    settings->audioOff = Lamp(panel, "SoundOffLamp", -140.0f, kOffColour);
    settings->vfxOn = Lamp(panel, "EffectsOnLamp", -200.0f, kOnColour);
    settings->vfxOff = Lamp(panel, "EffectsOffLamp", -200.0f, kOffColour);
    settings->audioOff->SetActive(false);
    settings->vfxOff->SetActive(false);

    // The handlers are named by strings, so renaming a method of GameSettings means changing its
    // name here as well.
    volume->onValueChanged.AddCall(settings, "UpdateMasterVolume", {});
    mute->onClick.AddCall(settings, "Mute");
    unmute->onClick.AddCall(settings, "Unmute");
    vfxOff->onClick.AddCall(settings, "DisableVFX");
    vfxOn->onClick.AddCall(settings, "EnableVFX");
    // The panel switches off the effects it found when it first opened; the pooled hit effects and the
    // muzzle flashes of guns picked up later are off only while the device's particles are.
    World* device = &world;
    // One click on OFF therefore does two things: it calls DisableVFX and it stops the renderer's
    // particles. The pipeline is looked up at the click, not while the panel is being built.
    vfxOff->onClick.AddListener(
        [device] { device->GetService<RenderPipeline>().SetParticlesEnabled(false); });
    vfxOn->onClick.AddListener([device] { device->GetService<RenderPipeline>().SetParticlesEnabled(true); });
    close->onClick.AddCall(settings, "CloseSettings");
    // The quality list is also applied through its handler, which hands the level to the applier so
    // that it holds on the next frame.
    auto* applier = panelObject->AddComponent<QualityListChange>();
    applier->dropdown = quality;
    // The clamp keeps the cast within 0 to 2: an index of 4 would become 2, and -1 would become 0.
    applier->quality = static_cast<QualityLevel>(std::clamp(levels.GetQualityLevel(), 0, 2));
    auto* handler = panelObject->AddComponent<QualityHandler>();
    handler->dropdown = quality;
    handler->settings = applier;
    quality->onValueChanged.AddCall(handler, "OnDropdownValueChanged", {});

    // Opening goes through the item panel, which needs this object to show, while closing goes
    // straight to GameSettings.
    itemPanel.settingsMenu = panelObject;
    open->onClick.AddCall(&itemPanel, "OpenSettings");
    // Comes last, once all is built and joined. The SETTINGS button hangs from the canvas and not
    // from the panel, so it stays visible when the panel is hidden.
    panelObject->SetActive(false);
    return settings;
}

}  // namespace content
