#include "platform/core/Random.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

uint64_t SplitMix64(uint64_t& x) {
    x += 0x9E3779B97F4A7C15ull;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t RotateLeft(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// Below this squared length a direction is too short to normalise without losing precision.
constexpr float kMinLengthSquared = 1e-6f;

}  // namespace

Random::Random(uint32_t seed) { InitState(seed); }

void Random::InitState(uint32_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix64(x);
    uint64_t b = SplitMix64(x);
    state_[0] = static_cast<uint32_t>(a);
    state_[1] = static_cast<uint32_t>(a >> 32);
    state_[2] = static_cast<uint32_t>(b);
    state_[3] = static_cast<uint32_t>(b >> 32);
    // An all-zero state would only ever produce zeros.
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

uint32_t Random::NextUInt() {
    const uint32_t result = RotateLeft(state_[1] * 5u, 7) * 9u;
    const uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotateLeft(state_[3], 11);
    return result;
}

uint32_t Random::Below(uint32_t bound) {
    // Lemire's multiply-and-reject: exact and deterministic, no division in the common case.
    uint64_t m = static_cast<uint64_t>(NextUInt()) * bound;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < bound) {
        const uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            m = static_cast<uint64_t>(NextUInt()) * bound;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<uint32_t>(m >> 32);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + Below(span));
}

int Random::RangeInclusive(int min, int max) {
    if (max < min) std::swap(min, max);
    const int64_t span = static_cast<int64_t>(max) - min + 1;
    if (span > static_cast<int64_t>(UINT32_MAX)) return static_cast<int>(NextUInt());  // the whole int range
    return static_cast<int>(static_cast<int64_t>(min) + Below(static_cast<uint32_t>(span)));
}

float Random::Value() {
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 makes 1 reachable.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive < minInclusive) std::swap(minInclusive, maxInclusive);
    const float t = Value();
    // This form cannot overflow for wide ranges; the clamp absorbs rounding at the ends.
    const float value = minInclusive * (1.0f - t) + maxInclusive * t;
    return std::clamp(value, minInclusive, maxInclusive);
}

float Random::Signed() { return Value() * 2.0f - 1.0f; }

glm::vec2 Random::InsideUnitCircle() {
    for (;;) {
        const float x = Signed();
        const float y = Signed();
        if (x * x + y * y <= 1.0f) return {x, y};
    }
}

glm::vec3 Random::InsideUnitSphere() {
    for (;;) {
        const float x = Signed();
        const float y = Signed();
        const float z = Signed();
        if (x * x + y * y + z * z <= 1.0f) return {x, y, z};
    }
}

glm::vec3 Random::OnUnitSphere() {
    for (;;) {
        const glm::vec3 v = InsideUnitSphere();
        const float lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
        if (lengthSquared >= kMinLengthSquared) return v / std::sqrt(lengthSquared);
    }
}

glm::quat Random::RotationUniform() {
    // A point uniform in the 4D ball, pushed out to the sphere, is a uniform unit quaternion.
    // Only sqrt is used (correctly rounded everywhere), so rotations match across platforms too.
    for (;;) {
        const float x = Signed();
        const float y = Signed();
        const float z = Signed();
        const float w = Signed();
        const float lengthSquared = x * x + y * y + z * z + w * w;
        if (lengthSquared > 1.0f || lengthSquared < kMinLengthSquared) continue;
        const float inverse = 1.0f / std::sqrt(lengthSquared);
        glm::quat q;
        q.x = x * inverse;
        q.y = y * inverse;
        q.z = z * inverse;
        q.w = w * inverse;
        return q;
    }
}

}  // namespace platform
