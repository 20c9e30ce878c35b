/*
 * Simulates particles on the CPU, one step per Update, and works out their colour and size on
 * request. Two flags steer it: emitting_ lets a step create particles, while playing_ keeps steps
 * running, also after emission has ended and until the last particle dies. Simulate first ages,
 * moves and removes the living particles, then advances the emission clock and creates new ones
 * through Spawn, which bursts, the steady rate and Emit all share. When the render pipeline turns
 * particles off, the living ones are dropped but the clock runs on.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/QualitySettings.h"

namespace platform {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kTwoPi = 6.2831853f;

}  // namespace

// Expects keys in ascending time and holds the end colours outside their range. With keys at 0 and
// 0.5, t = 0.125 mixes a quarter of the way from the first colour to the second.
Color ColorGradient::Evaluate(float t) const {
    // White leaves the particle's own colour unchanged when ColorOf multiplies by it.
    if (keys.empty()) return Color(1.0f);
    // Written as a negation so that a NaN also ends here, with the first colour.
    if (!(t > keys.front().first)) return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        const auto& [time, color] = keys[i];
        if (t > time) continue;
        const auto& [before, from] = keys[i - 1];
        const float span = time - before;
        return span > 0.0f ? glm::mix(from, color, (t - before) / span) : color;
    }
    return keys.back().second;
}

template <class F>
void ParticleSystem::ForEach(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* system : gameObject().GetComponentsInChildren<ParticleSystem>(true)) f(*system);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) { s.PlaySelf(); });
}

void ParticleSystem::PlaySelf() {
    if (playing_ && emitting_) return;  // already running: Play does not restart it
    // After a Stop that left particles alive, or after a bare Emit, the clock starts from zero and
    // the living particles stay.
    if (!emitting_) {
        time_ = 0.0f;
        emitCarry_ = 0.0f;
    }
    playing_ = emitting_ = true;
    ++playCount_;
}

void ParticleSystem::Stop(bool withChildren, ParticleStop behavior) {
    ForEach(withChildren, [behavior](ParticleSystem& s) {
        s.emitting_ = false;
        if (behavior == ParticleStop::ClearParticles) s.particles_.clear();
        // Particles that remain need playing_ to stay set, or Simulate would return early and they
        // would freeze in place.
        s.playing_ = !s.particles_.empty();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& s) {
        s.particles_.clear();
        if (!s.emitting_) s.playing_ = false;
    });
}

void ParticleSystem::Emit(int count) {
    if (count <= 0 || !world().GetService<RenderPipeline>().ParticlesEnabled()) return;
    Spawn(count);
    // Emit works on a system that was never played: its particles are simulated, but emitting_
    // stays off, so neither rate nor bursts start.
    if (!particles_.empty()) playing_ = true;
}

void ParticleSystem::Awake() {
    // Each system draws from a sequence of its own, different for every object.
    random_ = 0x9E3779B9u ^ (static_cast<uint32_t>(gameObject().GetInstanceID()) * 2654435761u);
    // Zero is a fixed point of xorshift: from it, every later number would be zero too.
    if (random_ == 0) random_ = 1;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    emitting_ = playing_ = false;
    particles_.clear();
}

void ParticleSystem::Update() { Simulate(world().DeltaTime()); }

float ParticleSystem::Unit() {
    // xorshift32: cheap, and apart from the World's random source.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    // The top 24 bits fit a float exactly, and dividing by 2^24 gives values from 0 up to but not
    // including 1.
    return static_cast<float>(random_ >> 8) * (1.0f / 16777216.0f);
}

float ParticleSystem::Draw(ParticleRange range) { return range.min + (range.max - range.min) * Unit(); }

void ParticleSystem::Spawn(int count) {
    // With maxParticles 100 and 90 alive, a request for 25 creates 10. A limit lowered below the
    // living count gives no room but removes nothing.
    const int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
    count = std::min(count, room);
    const bool inWorld = simulationSpace == ParticleSpace::World;
    const Transform& t = transform();
    for (int i = 0; i < count; ++i) {
        glm::vec3 direction;
        glm::vec3 position;
        const float phi = kTwoPi * Unit();
        if (shape == ParticleShape::Sphere) {
            // A uniform z together with a uniform angle spreads directions evenly over the sphere,
            // without crowding at the poles.
            const float z = 2.0f * Unit() - 1.0f;
            const float across = std::sqrt(std::max(0.0f, 1.0f - z * z));
            direction = glm::vec3(across * std::cos(phi), across * std::sin(phi), z);
            // Volume grows with the cube of the radius, so the cube root fills the ball evenly: a
            // draw of 0.125 lands at half the radius.
            position = direction * (shapeRadius * std::cbrt(Unit()));
        } else {
            // Uniform over the cone's cap, so a wide cone is not crowded along its axis.
            const float cosLimit = std::cos(glm::radians(std::clamp(shapeAngle, 0.0f, 90.0f)));
            // At a shapeAngle of 60 the limit is 0.5, so a draw of 0.5 gives a cosine of 0.75,
            // about 41 degrees off the +z axis.
            const float cosTheta = 1.0f - Unit() * (1.0f - cosLimit);
            const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
            direction = glm::vec3(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
            // The square root fills the base disc evenly by area: a draw of 0.25 lands at half the
            // radius.
            const float r = shapeRadius * std::sqrt(Unit());
            const float psi = kTwoPi * Unit();
            position = glm::vec3(r * std::cos(psi), r * std::sin(psi), 0.0f);
        }
        Particle p;
        const float speed = Draw(startSpeed);
        // World-space particles take the object's transform only at birth, so they do not follow
        // it afterwards.
        p.position = inWorld ? t.TransformPoint(position) : position;
        p.velocity = (inWorld ? t.TransformDirection(direction) : direction) * speed;
        // A range with a positive max overrides the fixed startLifetime.
        p.lifetime = lifetimeRange.max > 0.0f ? Draw(lifetimeRange) : startLifetime;
        p.size = Draw(startSize);
        p.color = startColor;
        if (p.lifetime > 0.0f) particles_.push_back(p);
    }
}

void ParticleSystem::EmitBursts(float from, float to) {
    for (const ParticleBurst& burst : bursts) {
        // The half-open interval keeps a burst on a step boundary from firing twice: one at 0.5 is
        // left out of 0 to 0.5 and fires in 0.5 to 1.
        if (burst.time >= from && burst.time < to) Spawn(burst.count);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (!playing_ || dt <= 0.0f) return;
    const bool enabled = world().GetService<RenderPipeline>().ParticlesEnabled();
    if (!enabled) particles_.clear();

    // Age and move what lives; gravity pulls down the world's way, whatever space they move in.
    glm::vec3 pull(0.0f, -kGravity * gravityModifier * dt, 0.0f);
    if (simulationSpace == ParticleSpace::Local && gravityModifier != 0.0f) {
        pull = transform().InverseTransformDirection(pull);
    }
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += pull;
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());

    if (emitting_) {
        const float from = time_;
        float emitTime = dt;
        // The last step of a run emits only for the time left: with duration 5, time_ 4.9 and dt
        // 0.25, that is 0.1 seconds.
        if (!loop && time_ + dt >= duration) {
            emitTime = std::max(0.0f, duration - time_);
            emitting_ = false;
        }
        if (loop) {
            const float end = time_ + dt;
            time_ = duration > 0.0f ? std::fmod(end, duration) : 0.0f;
            if (enabled) {
                // A cycle that wrapped fires the rest of its bursts, then the new cycle's first ones.
                if (duration > 0.0f && end >= duration) {
                    EmitBursts(from, duration);
                    EmitBursts(0.0f, time_);
                } else {
                    EmitBursts(from, end);
                }
            }
        } else {
            time_ = std::min(duration, time_ + dt);
            if (enabled) EmitBursts(from, from + emitTime);
        }
        // The carry keeps fractions between steps. At 10 per second and steps of 0.016 each adds
        // 0.16, so the seventh reaches 1.12, spawns one particle and keeps 0.12.
        emitCarry_ += std::max(0.0f, emissionRate) * emitTime;
        const float whole = std::floor(emitCarry_);
        emitCarry_ -= whole;
        // Capped while still a float, because converting a value beyond the range of int is
        // undefined.
        if (enabled) Spawn(static_cast<int>(std::min(whole, static_cast<float>(maxParticles))));
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

Color ParticleSystem::ColorOf(const Particle& particle) const {
    const float t = particle.lifetime > 0.0f ? particle.age / particle.lifetime : 1.0f;
    return particle.color * colorOverLifetime.Evaluate(t);
}

float ParticleSystem::SizeOf(const Particle& particle) const {
    // An empty curve means constant size; otherwise the curve is a factor over the particle's
    // life, with negative values held at zero.
    if (sizeOverLifetime.Length() == 0) return particle.size;
    const float t = particle.lifetime > 0.0f ? particle.age / particle.lifetime : 1.0f;
    return particle.size * std::max(0.0f, sizeOverLifetime.Evaluate(t));
}

}  // namespace platform
