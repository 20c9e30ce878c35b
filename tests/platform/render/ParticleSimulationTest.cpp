#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class ParticleSimulationTest : public test_support::WorldFixture {
protected:
    // A system authored on an inactive object, as a template does, then shown.
    ParticleSystem* Make(const glm::vec3& at, void (*author)(ParticleSystem&)) {
        GameObject* go = world.CreateGameObject("Effect");
        go->SetActive(false);
        go->transform().SetPosition(at);
        auto* fx = go->AddComponent<ParticleSystem>();
        author(*fx);
        go->SetActive(true);
        return fx;
    }
};

// A burst at the start of each cycle and a steady rate between them; each particle takes a lifetime
// from its range and is gone at its end.
TEST_F(ParticleSimulationTest, BurstsAndRateGiveBirthAndLifetimesEndThem) {
    ParticleSystem* fx = Make(glm::vec3(0.0f), [](ParticleSystem& s) {
        s.duration = 0.5f;
        s.emissionRate = 32.0f;
        s.bursts = {{0.0f, 20}};
        s.lifetimeRange = {0.2f, 0.3f};
    });
    Step();
    EXPECT_EQ(fx->ParticleCount(), 20) << "the burst at once; half a particle of rate is carried over";
    Step();
    EXPECT_EQ(fx->ParticleCount(), 21);
    for (const Particle& p : fx->Particles()) {
        EXPECT_GE(p.lifetime, 0.2f);
        EXPECT_LE(p.lifetime, 0.3f);
    }
    Step(33);  // past a cycle: the next burst came, the first ones died
    int young = 0;
    for (const Particle& p : fx->Particles()) young += p.age < 0.3f ? 1 : 0;
    EXPECT_EQ(young, fx->ParticleCount()) << "no particle outlives its lifetime";
    EXPECT_GE(fx->ParticleCount(), 20);

    fx->maxParticles = 5;
    fx->Clear();
    fx->Emit(50);
    EXPECT_EQ(fx->ParticleCount(), 5) << "kept to the maximum";
}

// Particles of a cone fly within its angle along the object's forward axis; a world-space system leaves
// them where they were born when the object moves, a local one carries them along; gravity pulls down.
TEST_F(ParticleSimulationTest, ShapeSpaceAndGravityMoveThemAsAuthored) {
    ParticleSystem* jet = Make(glm::vec3(0.0f), [](ParticleSystem& s) {
        s.loop = false;
        s.emissionRate = 0.0f;
        s.bursts = {{0.0f, 200}};
        s.startLifetime = 10.0f;
        s.startSpeed = {2.0f, 2.0f};
        s.shapeAngle = 20.0f;
        s.simulationSpace = ParticleSpace::World;
    });
    jet->transform().SetEulerAngles(glm::vec3(0.0f, 90.0f, 0.0f));  // forward is +x
    Step();
    ASSERT_EQ(jet->ParticleCount(), 200);
    for (const Particle& p : jet->Particles()) {
        const glm::vec3 along = glm::normalize(p.velocity);
        EXPECT_GE(along.x, std::cos(glm::radians(20.0f)) - 1e-4f);
        EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
    }
    const glm::vec3 before = jet->Particles().front().position;
    jet->transform().SetPosition(glm::vec3(0.0f, 0.0f, 50.0f));
    Step();
    EXPECT_LT(glm::length(jet->Particles().front().position - before), 1.0f) << "left behind in the world";

    ParticleSystem* carried = Make(glm::vec3(0.0f), [](ParticleSystem& s) {
        s.emissionRate = 0.0f;
        s.bursts = {{0.0f, 1}};
        s.startLifetime = 10.0f;
        s.startSpeed = {0.0f, 0.0f};
        s.gravityModifier = 1.0f;
    });
    Step();
    ASSERT_EQ(carried->ParticleCount(), 1);
    StepSeconds(0.5);
    const Particle& fallen = carried->Particles().front();
    EXPECT_NEAR(fallen.velocity.y, -9.81f * 0.5f, 0.2f) << "gravity, in the object's own space";
    EXPECT_LT(fallen.position.y, -1.0f);
}

TEST_F(ParticleSimulationTest, ColourAndSizeFollowTheirCurvesOverLife) {
    ParticleSystem* fx = Make(glm::vec3(0.0f), [](ParticleSystem& s) {
        s.startColor = Color(1.0f, 0.5f, 0.5f, 1.0f);
        s.colorOverLifetime.keys = {{0.0f, Color(1.0f)}, {1.0f, Color(0.0f, 1.0f, 1.0f, 0.0f)}};
        s.startSize = {2.0f, 2.0f};
        s.sizeOverLifetime = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    });
    Particle p;
    p.color = fx->startColor;
    p.size = 2.0f;
    p.lifetime = 2.0f;
    p.age = 0.5f;  // a quarter of its life
    const Color quarter = fx->ColorOf(p);
    EXPECT_NEAR(quarter.x, 0.75f, 1e-5f);
    EXPECT_NEAR(quarter.y, 0.5f, 1e-5f);
    EXPECT_NEAR(quarter.w, 0.75f, 1e-5f);
    EXPECT_NEAR(fx->SizeOf(p), 1.5f, 1e-5f);
    p.age = 5.0f;
    EXPECT_EQ(fx->ColorOf(p), Color(0.0f, 0.5f, 0.5f, 0.0f)) << "held past the last key";

    ColorGradient none;
    EXPECT_EQ(none.Evaluate(0.3f), Color(1.0f));
}

// With the device's particles off nothing is born or kept, but the systems play on, so switching them
// back on shows effects again at once.
TEST_F(ParticleSimulationTest, TheDevicesParticleSwitchEmptiesEverySystemWhilePlayRunsOn) {
    ParticleSystem* fx = Make(glm::vec3(0.0f), [](ParticleSystem& s) { s.emissionRate = 64.0f; });
    Step(4);
    ASSERT_GT(fx->ParticleCount(), 0);
    world.GetService<RenderPipeline>().SetParticlesEnabled(false);
    Step();
    EXPECT_EQ(fx->ParticleCount(), 0);
    fx->Emit(10);
    Step(4);
    EXPECT_EQ(fx->ParticleCount(), 0);
    EXPECT_TRUE(fx->IsPlaying());
    world.GetService<RenderPipeline>().SetParticlesEnabled(true);
    Step(2);
    EXPECT_GT(fx->ParticleCount(), 0);
}

}  // namespace
