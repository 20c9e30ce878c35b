#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/math/MathUtil.h"
#include "platform/physics/PhysicsTypes.h"

namespace platform {

class World;
class Collider;
class Rigidbody;
namespace physics_detail {
struct ColliderProxy;
struct BodyProxy;
struct ContactPair;
}

// The physics of one World (on Bullet), reached with world.GetService<PhysicsWorld>(). Its step runs
// in each fixed step after FixedUpdate: poses that code changed are put into the simulation, the
// simulation advances, dynamic bodies write their poses back, and contact callbacks are delivered.
//
// Queries see the current transforms: poses changed by code since the last step are taken in first.
// Bad arguments (a zero or non-finite direction, a negative radius or extent) log a warning and find
// nothing.
class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    glm::vec3 GetGravity() const { return gravity_; }
    void SetGravity(const glm::vec3& gravity);
    // Whether queries with QueryTriggerInteraction::UseGlobal report triggers.
    bool queriesHitTriggers = true;

    // ---- queries ----
    // The nearest collider along the ray.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit = nullptr,
                 float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                       float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The nearest collider on the segment from start to end.
    bool Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit* hit = nullptr,
                  uint32_t layerMask = kDefaultRaycastLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The first collider a sphere meets when swept along the direction. Colliders the sphere already
    // overlaps at its start are not reported.
    bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit* hit = nullptr,
                    float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders touching or inside the volume, in registration order.
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask = kAllLayers,
                                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::vector<Collider*> OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                      const glm::quat& orientation = glm::quat(1, 0, 0, 0),
                                      uint32_t layerMask = kAllLayers,
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    bool CheckSphere(const glm::vec3& center, float radius, uint32_t layerMask = kDefaultRaycastLayers,
                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Solid colliders without a rigid body, enabled on active objects: the level's static geometry.
    std::vector<Collider*> StaticColliders() const;

    // One simulation step of dt seconds with its contact callbacks (the frame hook calls it).
    void Simulate(float dt);

    // ---- used by colliders and rigid bodies ----
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Rebuild(Collider& collider);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    void Rebuild(Rigidbody& body);
    void ApplyBodySettings(Rigidbody& body);
    void SetVelocity(Rigidbody& body, const glm::vec3& velocity);
    void SetAngularVelocity(Rigidbody& body, const glm::vec3& angularVelocity);
    glm::vec3 GetVelocity(const Rigidbody& body) const;
    glm::vec3 GetAngularVelocity(const Rigidbody& body) const;
    void AddForce(Rigidbody& body, const glm::vec3& force, ForceMode mode);
    void AddTorque(Rigidbody& body, const glm::vec3& torque, ForceMode mode);

    struct Impl;

private:
    void Attach(physics_detail::ColliderProxy& proxy);
    void Detach(physics_detail::ColliderProxy& proxy);
    void AddOwnObject(physics_detail::ColliderProxy& proxy);
    void RebuildBody(physics_detail::BodyProxy& body);
    physics_detail::BodyProxy* FindBody(const Collider& collider) const;
    void DropContacts(const Collider& collider);
    // Structure changes and code moves since the last look, put into the simulation.
    void Prepare();
    void SyncPoses();
    void WriteBack();
    void GatherContacts();
    void DeliverContacts(const std::vector<physics_detail::ContactPair>& current,
                         const std::vector<physics_detail::ContactPair>& previous);
    void DeliverPair(const physics_detail::ContactPair& pair, int kind);
    bool PairValid(const physics_detail::ContactPair& pair) const;
    bool HitsTriggers(QueryTriggerInteraction triggers) const;
    float Reach(const glm::vec3& origin, float padding) const;

    World& world_;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::unique_ptr<Impl> impl_;
    int hook_ = 0;
};

}  // namespace platform
