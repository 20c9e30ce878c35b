/*
 * Drives the effect components in a fixture world and checks what they leave behind: particle
 * counts and emission, the position of a shaken rig, and a panel's active flag. The particle and
 * shake tests rely on stepping, because emission and jitter need time to pass between a call and
 * its check. The show and hide calls act at once and are checked without a frame in between.
 */
#include <gtest/gtest.h>

#include "platform/render/ParticleSystem.h"
#include "support/WorldFixture.h"
#include "ui/effects/ScreenShake.h"
#include "ui/effects/UIShowHide.h"
#include "ui/effects/VFXController.h"

using namespace platform;

namespace {

class EffectsTest : public test_support::WorldFixture {};

TEST_F(EffectsTest, TheParticleStopperWorksOnTheSystemsOfItsDirectChildren) {
    GameObject* root = world.CreateGameObject("Effects");
    auto* stopper = root->AddComponent<VFXController>();
    std::vector<ParticleSystem*> systems;
    for (const char* name : {"Sparks", "Smoke"}) {
        auto* system = world.CreateGameObject(name, &root->transform())->AddComponent<ParticleSystem>();
        system->emissionRate = 50.0f;
        systems.push_back(system);
    }
    world.CreateGameObject("Label", &root->transform());  // no particle system: skipped
    // At 1/64 s a frame this is half a second, enough at 50 particles a second for about 25 in
    // each system, so the clear has something to remove.
    Step(32);
    for (ParticleSystem* s : systems) ASSERT_GT(s->ParticleCount(), 0);

    stopper->ClearAllParticles();
    for (ParticleSystem* s : systems) {
        EXPECT_EQ(s->ParticleCount(), 0);
        EXPECT_TRUE(s->IsEmitting()) << "cleared, still emitting";
    }
    // The clear left both systems empty, so they need these 8 frames, about 6 particles each,
    // before a stop can show that live ones remain.
    Step(8);
    stopper->StopParticleSystems();
    for (ParticleSystem* s : systems) {
        EXPECT_FALSE(s->IsEmitting());
        EXPECT_GT(s->ParticleCount(), 0) << "stopping keeps the particles alive";
    }

    for (ParticleSystem* s : systems) s->Play();
    Step(8);
    stopper->StopAndClearParticles();
    for (ParticleSystem* s : systems) {
        EXPECT_FALSE(s->IsPlaying());
        EXPECT_EQ(s->ParticleCount(), 0);
    }
}

TEST_F(EffectsTest, AShakeJittersXAndYWithinTheMagnitudeThenRestoresThePosition) {
    GameObject* cameraRig = world.CreateGameObject("Rig");
    cameraRig->transform().SetLocalPosition({1.0f, 2.0f, 3.0f});
    auto* shake = cameraRig->AddComponent<ScreenShake>();
    Step();
    ASSERT_EQ(shake->originalPosition, glm::vec3(1.0f, 2.0f, 3.0f));

    shake->Shake();
    Step(6);
    shake->Shake();  // overlapping: both run, each restores the stored position
    // A single frame's offset could happen to be zero, so movement is collected over the whole
    // loop and not demanded of each frame.
    bool moved = false;
    for (int frame = 0; frame < 12; ++frame) {
        const glm::vec3 p = cameraRig->transform().GetLocalPosition();
        EXPECT_LE(std::abs(p.x - 1.0f), 0.4f);
        EXPECT_LE(std::abs(p.y - 2.0f), 0.4f);
        EXPECT_EQ(p.z, 3.0f);
        moved = moved || p != shake->originalPosition;
        Step();
    }
    EXPECT_TRUE(moved);
    // The second shake began 12 frames before this point; 4 more make 16, past the 13 it can last.
    Step(4);  // 0.2 s is under 13 frames of 1/64 s
    EXPECT_EQ(cameraRig->transform().GetLocalPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(EffectsTest, ShowHideButtonsSetTheObjectAndTheToggleFlipsIt) {
    GameObject* panel = world.CreateGameObject("Panel");
    GameObject* buttons = world.CreateGameObject("Buttons");
    auto* showHide = buttons->AddComponent<UIShowHide>();
    showHide->UIActivate = panel;
    auto* toggle = buttons->AddComponent<UIHideShow>();
    toggle->uiToHide = panel;

    showHide->HideUI();
    EXPECT_FALSE(panel->activeSelf());
    showHide->ShowUI();
    EXPECT_TRUE(panel->activeSelf());
    ASSERT_TRUE(buttons->GetComponent<UIHideShow>()->CallMethod("Hide"));
    EXPECT_FALSE(panel->activeSelf());
    // Hide flips the current state, so calling it on the hidden panel shows it again.
    toggle->Hide();
    EXPECT_TRUE(panel->activeSelf());
}

}  // namespace
