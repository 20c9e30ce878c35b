/*
 * Adds particle systems to the objects it is given and fills in their settings, keeping no state
 * of its own. The one-off effects share a helper that turns off looping and steady emission, so
 * their bursts are their only particles. The power-up glow loops and emits steadily instead.
 */
#include "content/Effects.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"

using namespace platform;

namespace content::effects {

namespace {

// A hit lands inside the body it marks (an enemy is hit at its middle): its sparks are drawn past the
// widest body's surface.
constexpr float kInFrontOfTheBody = 0.8f;

ParticleSystem& AddSystem(GameObject& object, const char* name) {
    // The system gets a child object of its own, so it can stand beside one already on the parent,
    // as the puff does beside the sparks.
    GameObject* holder = object.world().CreateGameObject(name, &object.transform());
    return *holder->AddComponent<ParticleSystem>();
}

// A one-off effect: nothing but its bursts, over within `seconds`.
void MakeOneOff(ParticleSystem& fx, float seconds, bool playWhenShown) {
    fx.loop = false;
    fx.playOnAwake = playWhenShown;
    // Particle lifetimes are set separately and may be longer: the hit sparks get up to 0.5 s
    // against a duration of 0.1 s.
    fx.duration = seconds;
    // With no steady rate, a caller that sets no bursts gets an effect that shows nothing.
    fx.emissionRate = 0.0f;
}

}  // namespace

void AddMuzzleFlash(GameObject& muzzle) {
    // Played by the character's muzzle call on the muzzle object's own system.
    auto* flash = muzzle.AddComponent<ParticleSystem>();
    // Not played on awake, or showing the gun would flash without a shot.
    MakeOneOff(*flash, 0.05f, false);
    flash->bursts = {{0.0f, 10}};
    flash->lifetimeRange = {0.05f, 0.1f};
    flash->startSpeed = {1.5f, 4.5f};
    flash->startSize = {0.15f, 0.35f};
    flash->shape = ParticleShape::Cone;
    flash->shapeAngle = 14.0f;
    flash->shapeRadius = 0.03f;
    flash->startColor = Color(1.0f, 0.9f, 0.55f, 1.0f);
    flash->colorOverLifetime.keys = {{0.0f, Color(1.0f, 1.0f, 0.9f, 1.0f)},
                                     {1.0f, Color(1.0f, 0.45f, 0.1f, 0.0f)}};
    flash->sizeOverLifetime = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.4f);
    flash->blend = ParticleBlend::Additive;
}

void AddHitSparks(GameObject& hit) {
    auto* sparks = hit.AddComponent<ParticleSystem>();
    MakeOneOff(*sparks, 0.1f, true);
    sparks->bursts = {{0.0f, 20}};
    sparks->lifetimeRange = {0.25f, 0.5f};
    sparks->startSpeed = {2.5f, 6.0f};
    sparks->startSize = {0.12f, 0.25f};
    sparks->shape = ParticleShape::Sphere;
    sparks->shapeRadius = 0.05f;
    sparks->gravityModifier = 1.0f;
    // In world space the sparks already thrown keep their own paths if the hit object moves.
    sparks->simulationSpace = ParticleSpace::World;
    sparks->startColor = Color(1.0f, 0.7f, 0.25f, 1.0f);
    sparks->colorOverLifetime.keys = {{0.0f, Color(1.0f)}, {1.0f, Color(0.9f, 0.25f, 0.05f, 0.0f)}};
    sparks->sizeOverLifetime = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.3f);
    sparks->blend = ParticleBlend::Additive;
    sparks->cameraOffset = kInFrontOfTheBody;

    ParticleSystem& puff = AddSystem(hit, "Puff");
    MakeOneOff(puff, 0.1f, true);
    puff.bursts = {{0.0f, 2}};
    puff.lifetimeRange = {0.15f, 0.25f};
    puff.startSpeed = {0.0f, 0.3f};
    puff.startSize = {0.9f, 1.2f};
    puff.shape = ParticleShape::Sphere;
    puff.startColor = Color(1.0f, 0.85f, 0.5f, 0.9f);
    puff.colorOverLifetime.keys = {{0.0f, Color(1.0f)}, {1.0f, Color(1.0f, 0.4f, 0.1f, 0.0f)}};
    // The puff swells while the sparks shrink: a 1.2 particle goes from 0.72 to 1.68 in size.
    puff.sizeOverLifetime = AnimationCurve::Linear(0.0f, 0.6f, 1.0f, 1.4f);
    puff.blend = ParticleBlend::Additive;
    puff.cameraOffset = kInFrontOfTheBody;
}

void AddPowerUpGlow(GameObject& visual, PowerUp kind) {
    ParticleSystem& glow = AddSystem(visual, "Glow");
    glow.loop = true;
    glow.duration = 1.0f;
    // With lifetimes of 0.6 to 1.1 s, this keeps roughly 14 to 26 motes alive at once.
    glow.emissionRate = 24.0f;
    glow.lifetimeRange = {0.6f, 1.1f};
    glow.startSpeed = {0.1f, 0.4f};
    glow.startSize = {0.08f, 0.16f};
    glow.shape = ParticleShape::Sphere;
    glow.shapeRadius = 0.5f;
    glow.gravityModifier = -0.05f;  // the motes drift up
    // Motes stay where they were emitted, so a moving visual leaves them behind as a trail.
    glow.simulationSpace = ParticleSpace::World;
    glow.startColor =
        kind == PowerUp::Sword ? Color(1.0f, 0.95f, 0.7f, 1.0f) : Color(0.45f, 0.75f, 1.0f, 1.0f);
    // The keys are white and change only the alpha, which leaves the tint to startColor. A mote
    // living 1 s fades in over its first 0.25 s, then fades out.
    glow.colorOverLifetime.keys = {
        {0.0f, Color(1.0f, 1.0f, 1.0f, 0.0f)}, {0.25f, Color(1.0f)}, {1.0f, Color(1.0f, 1.0f, 1.0f, 0.0f)}};
    glow.blend = ParticleBlend::Additive;
}

}  // namespace content::effects
