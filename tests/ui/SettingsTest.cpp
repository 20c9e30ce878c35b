/*
 * Builds the settings panel, the quality components and the render scaler in a small world, steps
 * frames by hand and reads the results back from the audio, quality and render services.
 * Components get their fields right after they are added and before the first step, because the
 * start-up work reads them there. After that each test acts through a control or a direct call and
 * checks both the service and what the player would see, such as icons and dropdowns. Nothing is
 * shared between tests, as each gets a fresh fixture.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/audio/Audio.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "support/WorldFixture.h"
#include "ui/settings/DynamicResolution.h"
#include "ui/settings/GameSettings.h"
#include "ui/settings/QualityHandler.h"
#include "ui/settings/QualityListChange.h"

using namespace platform;

namespace {

class SettingsTest : public test_support::WorldFixture {
protected:
    Ref<GameObject> Icon(const std::string& name) { return Ref<GameObject>(world.CreateGameObject(name)); }

    Dropdown* MakeDropdown(const std::string& name) {
        auto* dropdown = world.CreateGameObject(name)->AddComponent<Dropdown>();
        dropdown->AddOptions({"Low", "Medium", "High", "Ultra", "Custom"});
        return dropdown;
    }

    // Returns the panel before any frame has run, so a test can still change its fields or add
    // objects that have to exist at start-up. It also points the fixture's slider and dropdown at
    // the controls it made.
    GameSettings* MakePanel() {
        auto* panel = world.CreateGameObject("Settings")->AddComponent<GameSettings>();
        panel->audioOn = Icon("audioOn");
        panel->audioOff = Icon("audioOff");
        panel->vfxOn = Icon("vfxOn");
        panel->vfxOff = Icon("vfxOff");
        panel->mobileUI = Icon("MobileUI");
        slider = world.CreateGameObject("Volume")->AddComponent<Slider>();
        panel->masterVolumeBar = slider;
        dropdown = MakeDropdown("Quality");
        panel->dropdown = dropdown;
        return panel;
    }

    Audio& audio() { return world.GetService<Audio>(); }
    QualitySettings& quality() { return world.GetService<QualitySettings>(); }

    // Both stay null in a test that doesn't call MakePanel.
    Slider* slider = nullptr;
    Dropdown* dropdown = nullptr;
};

TEST_F(SettingsTest, VolumeFollowsTheSliderAndTheIconsShowWhetherItIsSilent) {
    GameSettings* panel = MakePanel();
    Step();
    struct Case {
        float slider;
        float volume;
        bool soundIcon;
    };
    // The cases run in order on one panel. 0.01 checks that a very quiet volume still counts as
    // sound, and the closing 0 checks that the icons also switch back.
    for (const Case& c : {Case{0.0f, 0.0f, false}, Case{0.3f, 0.3f, true}, Case{0.01f, 0.01f, true},
                          Case{1.0f, 1.0f, true}, Case{0.0f, 0.0f, false}}) {
        slider->SetValue(c.slider);
        // MakePanel connects no callback from the slider, so the test makes this call itself.
        panel->UpdateMasterVolume();
        EXPECT_FLOAT_EQ(audio().ListenerVolume(), c.volume) << "slider " << c.slider;
        EXPECT_EQ(panel->audioOn->activeSelf(), c.soundIcon) << "slider " << c.slider;
        EXPECT_EQ(panel->audioOff->activeSelf(), !c.soundIcon) << "slider " << c.slider;
    }

    // The last case left the volume at 0. Unmute goes to full volume, not back to an earlier value
    // such as 0.3.
    panel->Unmute();
    EXPECT_FLOAT_EQ(audio().ListenerVolume(), 1.0f);
    EXPECT_TRUE(panel->audioOn->activeSelf());
    panel->Mute();
    EXPECT_FLOAT_EQ(audio().ListenerVolume(), 0.0f);
    EXPECT_FALSE(panel->audioOn->activeSelf());
    EXPECT_TRUE(panel->audioOff->activeSelf());
}

TEST_F(SettingsTest, EffectsSwitchOnlyTheParticleSystemsThatWereThereWhenThePanelStarted) {
    auto* smoke = world.CreateGameObject("Smoke")->AddComponent<ParticleSystem>();
    GameObject* sleeping = world.CreateGameObject("Sleeping");
    sleeping->AddComponent<ParticleSystem>();
    sleeping->SetActive(false);
    GameSettings* panel = MakePanel();
    Step();
    // Has to come after Step(): the panel collects its particle systems at start-up, and an effect
    // made earlier would be switched off below.
    auto* hitEffect = world.CreateGameObject("HitEffect")->AddComponent<ParticleSystem>();

    panel->DisableVFX();
    EXPECT_FALSE(smoke->gameObject().activeSelf());
    EXPECT_TRUE(hitEffect->gameObject().activeSelf()) << "spawned after the panel started";
    EXPECT_FALSE(panel->vfxOn->activeSelf());
    EXPECT_TRUE(panel->vfxOff->activeSelf());

    panel->EnableVFX();
    EXPECT_TRUE(smoke->gameObject().activeSelf());
    EXPECT_FALSE(sleeping->activeSelf()) << "inactive when the panel started, so never captured";
    EXPECT_TRUE(panel->vfxOn->activeSelf());
    EXPECT_FALSE(panel->vfxOff->activeSelf());
}

TEST_F(SettingsTest, EffectsComeBackOnOnlyWhereTheSettingSwitchedThemOff) {
    auto* smoke = world.CreateGameObject("Smoke")->AddComponent<ParticleSystem>();
    auto* burst = world.CreateGameObject("Burst")->AddComponent<ParticleSystem>();
    GameSettings* panel = MakePanel();
    Step();
    burst->gameObject().SetActive(false);  // the game ends this effect itself
    panel->EnableVFX();                    // nothing was switched off yet
    EXPECT_FALSE(burst->gameObject().activeSelf());

    // Only smoke is active here, so only smoke is switched off and remembered. Turning on
    // everything collected at start-up would wrongly revive burst.
    panel->DisableVFX();
    panel->EnableVFX();
    EXPECT_TRUE(smoke->gameObject().activeSelf());
    EXPECT_FALSE(burst->gameObject().activeSelf()) << "off before the setting: it stays off";
}

TEST_F(SettingsTest, TheQualityDropdownSetsAnyExistingLevelAndIgnoresOthers) {
    // Four levels, 0 to 3, against five dropdown options, 0 to 4, so the last option has no level.
    // The index alone counts: option 3 reads "Ultra" but selects the level named "High".
    quality().SetNames({"Very Low", "Low", "Medium", "High"});
    quality().SetQualityLevel(0);
    MakePanel();
    Step();
    dropdown->SetValue(3);
    EXPECT_EQ(quality().GetQualityLevel(), 3);
    dropdown->SetValue(4);  // no such level
    EXPECT_EQ(quality().GetQualityLevel(), 3);
}

TEST_F(SettingsTest, ClosingShowsTheOnScreenControlsAndHidesThePanel) {
    GameSettings* panel = MakePanel();
    // Hidden first, so that finding it active after closing proves that CloseSettings showed it.
    panel->mobileUI->SetActive(false);
    Step();
    panel->CloseSettings();
    EXPECT_TRUE(panel->mobileUI->activeSelf());
    EXPECT_FALSE(panel->gameObject().activeSelf());
}

TEST_F(SettingsTest, TheQualityHandlerSetsTheLevelAndTheApplierSetsItAgainOnTheNextFrame) {
    Dropdown* handlerDropdown = MakeDropdown("HandlerDropdown");
    // The applier writes to a dropdown of its own here, so its writes can't be mistaken for the
    // player's choice on the handler's dropdown.
    Dropdown* mirror = MakeDropdown("Mirror");
    auto* applier = world.CreateGameObject("Applier")->AddComponent<QualityListChange>();
    applier->dropdown = mirror;
    applier->quality = QualityLevel::Medium;
    auto* handler = world.CreateGameObject("Handler")->AddComponent<QualityHandler>();
    handler->dropdown = handlerDropdown;
    handler->settings = applier;
    // The method is bound by its name as text, so renaming it in the handler has to be matched
    // here.
    handlerDropdown->onValueChanged.AddCall(handler, "OnDropdownValueChanged", {});
    std::vector<int> heard;
    handler->onValueChanged.Add([&](int value) { heard.push_back(value); });
    std::vector<int> levels;
    // Added before the first step so that the applier's start-up level is recorded too.
    quality().QualityChanged().Add([&](int level) { levels.push_back(level); });

    Step();
    EXPECT_EQ(quality().GetQualityLevel(), 1) << "the applier's level before the first frame";
    EXPECT_EQ(mirror->GetValue(), 1);

    // The handler sets level 2 at once, stores it in the applier and raises reloadQuality. The
    // next step lets the applier set it again, update its mirror and clear the flag, which gives
    // the levels 1, 2, 2.
    handlerDropdown->SetValue(2);
    EXPECT_EQ(quality().GetQualityLevel(), 2);
    EXPECT_EQ(applier->quality, QualityLevel::High);
    EXPECT_TRUE(applier->reloadQuality);
    EXPECT_TRUE(quality().LastChangeAppliedExpensive());
    Step();
    EXPECT_FALSE(applier->reloadQuality);
    EXPECT_EQ(mirror->GetValue(), 2);
    EXPECT_THAT(levels, ::testing::ElementsAre(1, 2, 2)) << "applied again on the next frame";

    handlerDropdown->SetValue(4);  // not a level of the three
    EXPECT_THAT(heard, ::testing::ElementsAre(2, 4)) << "every value read is announced";
    EXPECT_EQ(quality().GetQualityLevel(), 2);
    EXPECT_EQ(applier->quality, QualityLevel::High);
    EXPECT_FALSE(applier->reloadQuality);
}

TEST_F(SettingsTest, TheApplierEchoingItsLevelToTheHandlersDropdownStartsNoLoop) {
    Dropdown* shared = MakeDropdown("Quality");
    auto* applier = world.CreateGameObject("Applier")->AddComponent<QualityListChange>();
    applier->dropdown = shared;
    applier->quality = QualityLevel::Low;
    auto* handler = world.CreateGameObject("Handler")->AddComponent<QualityHandler>();
    handler->dropdown = shared;
    handler->settings = applier;
    shared->onValueChanged.AddCall(handler, "OnDropdownValueChanged", {});
    int reads = 0;
    handler->onValueChanged.Add([&](int) { ++reads; });
    Step();

    // The handler reads 2, and a frame later the applier writes 2 back to the same dropdown. If
    // that write raised the change event, the handler would request another reload and the two
    // would go on every frame; three steps give such a loop time to show.
    shared->SetValue(2);
    Step(3);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(shared->GetValue(), 2);
    EXPECT_EQ(quality().GetQualityLevel(), 2);
}

class DynamicResolutionTest : public test_support::WorldFixture {
protected:
    float RenderScale() { return world.GetService<RenderPipeline>().RenderScale(); }
};

TEST_F(DynamicResolutionTest, OneFrameEasesTheScaleTowardTheClampedTarget) {
    struct Case {
        float frameTime;
        float expected;  // from 1.0 after one frame
    };
    // 1/30 s: the target 2.0 is clamped to 1.0. 1/100 s: target 0.6. 1/200 s: 0.3 is floored to 0.4.
    for (const Case& c : {Case{1.0f / 30.0f, 1.0f}, Case{1.0f / 100.0f, 1.0f - 0.4f * 0.001f},
                          Case{1.0f / 200.0f, 1.0f - 0.6f * 0.0005f}}) {
        auto* scaler = world.CreateGameObject("Scaler")->AddComponent<DynamicResolution>();
        world.Step(c.frameTime);
        EXPECT_FLOAT_EQ(scaler->currentRenderScale, c.expected) << "frame time " << c.frameTime;
        EXPECT_FLOAT_EQ(RenderScale(), c.expected) << "frame time " << c.frameTime;
        // Removed at once, so that the next case starts from 1.0 with a single scaler writing the
        // scale.
        world.DestroyImmediate(&scaler->gameObject());
    }
}

TEST_F(DynamicResolutionTest, FastFramesSettleNearHalfScaleAndDisablingRestoresFullScale) {
    auto* scaler = world.CreateGameObject("Scaler")->AddComponent<DynamicResolution>();
    // 120 frames per second for five minutes: the gap shrinks by about 10 % a second.
    world.StepFrames(120 * 300, 1.0f / 120.0f);
    // The target is 60 / 120 = 0.5, above the floor of 0.4, so no clamp takes part.
    EXPECT_NEAR(RenderScale(), 0.5f, 0.001f);
    scaler->SetEnabled(false);
    EXPECT_FLOAT_EQ(RenderScale(), 1.0f);

    scaler->SetEnabled(true);
    world.Step(1.0f / 120.0f);
    // A restart from 1.0 would still be near 0.9996 after one frame, so a value below 0.51 shows
    // that the eased scale was kept while disabled.
    EXPECT_LT(RenderScale(), 0.51f) << "picks up from its own eased value";
    // Removal has to restore full scale just as disabling does.
    world.Destroy(&scaler->gameObject());
    world.Step(1.0f / 120.0f);
    EXPECT_FLOAT_EQ(RenderScale(), 1.0f);
}

}  // namespace
