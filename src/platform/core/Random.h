#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

// One device's random source. Every World owns its own, so two simulated phones never draw from the
// same stream. The generator (xoshiro128**, seeded through splitmix64) and every mapping to ranges
// are written out here rather than taken from the standard library, whose distributions differ between
// implementations: one seed gives the same game on every platform.
class Random {
public:
    explicit Random(uint32_t seed = 0);

    // Restarts the stream as if freshly made with `seed`.
    void InitState(uint32_t seed);

    // The next raw 32 bits of the stream.
    uint32_t NextUInt();

    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // An integer in [min, max]; reversed bounds are swapped.
    int RangeInclusive(int min, int max);
    // A float in [minInclusive, maxInclusive]; reversed bounds are swapped.
    float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1], both ends reachable.
    float Value();

    // Uniform points in the unit disc and ball, and on the unit sphere.
    glm::vec2 InsideUnitCircle();
    glm::vec3 InsideUnitSphere();
    glm::vec3 OnUnitSphere();
    // A rotation drawn uniformly from all rotations.
    glm::quat RotationUniform();

private:
    // Uniform in [0, bound), bound > 0, without modulo bias.
    uint32_t Below(uint32_t bound);
    // Uniform in [-1, 1].
    float Signed();

    uint32_t state_[4];
};

}  // namespace platform
