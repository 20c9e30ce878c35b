#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Layers.h"
#include "platform/core/Object.h"

namespace platform {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// Every layer but "Ignore Raycast" (layer 2): the mask rays and sphere tests use unless told otherwise.
constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

// Whether a query reports trigger colliders; UseGlobal follows PhysicsWorld::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

enum class ForceMode {
    Force,           // mass * distance / s^2, spread over the physics step
    Acceleration,    // distance / s^2, spread over the physics step, mass ignored
    Impulse,         // mass * distance / s, at once
    VelocityChange,  // distance / s, at once, mass ignored
};

// Axes a rigid body may not move along or turn about (world axes), combined as bits.
enum RigidbodyConstraints : uint32_t {
    kConstraintsNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

// An axis-aligned box in world space.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};  // half the size

    glm::vec3 size() const { return extents * 2.0f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    bool Contains(const glm::vec3& point) const;
    bool Intersects(const Bounds& other) const;
};

// What a ray or a cast met. The references read empty once the collider is gone.
struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Ref<Collider> collider;

    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

struct ContactPoint {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // points from the other collider toward this one
    float separation = 0.0f;  // negative while the two overlap
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// A solid contact as seen from one of its two colliders: everything here describes the other side.
struct Collision {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  // the other collider's body, if any
    glm::vec3 relativeVelocity{0.0f};  // this side's velocity minus the other's
    glm::vec3 impulse{0.0f};           // total impulse the solver applied on this side in the step
    std::vector<ContactPoint> contacts;

    GameObject* gameObject() const;
    Transform* transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

}  // namespace platform
