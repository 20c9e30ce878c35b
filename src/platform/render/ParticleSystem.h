#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/AnimationCurve.h"
#include "platform/render/Color.h"

namespace platform {

// What Stop does with the particles already alive.
enum class ParticleStop { KeepParticles, ClearParticles };

// How a particle is laid over what lies behind it: blended by its alpha, or added to it (glows).
enum class ParticleBlend { Alpha, Additive };

// Where particles are born and which way they set off: inside a cone around the object's forward axis
// (an angle of 0 is a straight jet), or anywhere in a ball, flying out from its centre.
enum class ParticleShape { Cone, Sphere };

// Local: the particles move with the object. World: once born they stay where the object left them.
enum class ParticleSpace { Local, World };

// A value drawn uniformly between two bounds for each particle born.
struct ParticleRange {
    float min = 1.0f;
    float max = 1.0f;
};

// Particles emitted at once, `time` seconds into each cycle of the system.
struct ParticleBurst {
    float time = 0.0f;
    int count = 10;
};

// Colours at ages through a particle's life (0 at birth, 1 at its end), blended linearly between keys
// and held beyond the first and the last. No keys reads as white.
struct ColorGradient {
    std::vector<std::pair<float, Color>> keys;

    Color Evaluate(float t) const;
};

// One live particle, in the system's space.
struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 1.0f;
    Color color{1.0f};
};

// A particle effect: while emitting it gives birth to `emissionRate` particles per second of scaled
// time and its bursts, each living its drawn lifetime, flying off by its drawn speed, pulled by gravity,
// and taking its colour and size over life. A non-looping system stops emitting after `duration`; it
// counts as playing until its last particle has died. Deactivated, it stops and clears. The front end
// draws the particles as quads facing the camera.
class ParticleSystem : public Component {
public:
    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5.0f;
    // When set (max above 0), each particle's lifetime is drawn from it instead of `startLifetime`.
    ParticleRange lifetimeRange{0.0f, 0.0f};
    ParticleRange startSpeed{5.0f, 5.0f};
    ParticleRange startSize{1.0f, 1.0f};  // world units across
    Color startColor{1.0f};
    float gravityModifier = 0.0f;  // 1: the world's gravity of 9.81 downward
    float emissionRate = 10.0f;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;

    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25.0f;  // degrees from the forward axis, for cones
    float shapeRadius = 0.0f;  // of the disc (cone) or ball (sphere) particles are born in
    ParticleSpace simulationSpace = ParticleSpace::Local;

    ColorGradient colorOverLifetime;
    AnimationCurve sizeOverLifetime;  // a factor of the start size; no keys: 1 throughout
    ParticleBlend blend = ParticleBlend::Alpha;
    // World units the quads are drawn nearer the camera than the particles are: an effect born inside
    // what it marks (a hit in a body) still shows in front of it.
    float cameraOffset = 0.0f;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStop behavior = ParticleStop::KeepParticles);
    void Clear(bool withChildren = true);
    // Emits `count` particles at once, playing or not (kept to `maxParticles`).
    void Emit(int count);

    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return emitting_; }
    bool IsStopped() const { return !playing_; }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    float Time() const { return time_; }
    int PlayCount() const { return playCount_; }  // how many times Play started it

    const std::vector<Particle>& Particles() const { return particles_; }
    // The colour and the size a particle shows at its age.
    Color ColorOf(const Particle& particle) const;
    float SizeOf(const Particle& particle) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    template <class F>
    void ForEach(bool withChildren, F&& f);
    void PlaySelf();
    void Simulate(float dt);
    void EmitBursts(float from, float to);
    void Spawn(int count);
    float Draw(ParticleRange range);
    float Unit();

    std::vector<Particle> particles_;
    float time_ = 0.0f;
    float emitCarry_ = 0.0f;
    bool playing_ = false;
    bool emitting_ = false;
    int playCount_ = 0;
    uint32_t random_ = 1;  // its own sequence, so effects never shift the game's random draws
};

}  // namespace platform
