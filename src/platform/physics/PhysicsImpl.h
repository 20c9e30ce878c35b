#pragma once

// Inside of the physics: the Bullet objects behind colliders and bodies. Only physics sources include it.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace platform::physics_detail {

inline btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const glm::vec3& position, const glm::quat& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

// Broadphase groups: objects of rigid bodies meet everything; loose colliders (no body) meet only
// bodies, so the many static and code-moved colliders never pair among themselves.
constexpr int kBodyGroup = 1;
constexpr int kLooseGroup = 2;
constexpr int kBodyMask = kBodyGroup | kLooseGroup;
constexpr int kLooseMask = kBodyGroup;

// What a Bullet object's user index says its user pointer is.
constexpr int kColliderObject = 1;
constexpr int kBodyObject = 2;

struct BodyProxy;

// The collider's volume at the given lossy scale.
std::unique_ptr<btCollisionShape> MakeShape(const Collider& collider, const glm::vec3& lossyScale);
// Where the volume sits in the world: its object's pose with the centre offset applied.
btTransform ColliderPose(const Collider& collider);
btTransform BodyPose(const Rigidbody& body);

struct ColliderProxy {
    Collider* collider = nullptr;
    uint64_t order = 0;                          // registration order, for deterministic results
    BodyProxy* body = nullptr;                   // the body it moves with, if any
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;   // its own object, unless it is a solid part of a body
    glm::vec3 shapeScale{1.0f};                  // the lossy scale the shape was built for
    uint64_t seenVersion = ~0ull;                // pose version last put into the simulation
};

struct BodyProxy {
    Rigidbody* body = nullptr;
    std::unique_ptr<btRigidBody> rigid;
    std::unique_ptr<btCollisionShape> shape;     // compound of the solid parts, or empty
    std::vector<ColliderProxy*> parts;           // solid colliders, by compound child index
    std::vector<ColliderProxy*> attached;        // every collider that moves with it (parts and triggers)
    std::vector<uint64_t> partVersions;          // pose versions of the parts when the compound was set
    bool shapeDirty = true;
    bool inWorld = false;
    uint64_t seenVersion = ~0ull;
    bool moved = false;                          // MovePosition/MoveRotation applied in this step
};

// One touching pair of colliders, ordered by instance id.
struct ContactPair {
    uint64_t key = 0;
    Ref<Collider> a;
    Ref<Collider> b;
    uint64_t registrationA = 0;
    uint64_t registrationB = 0;
    bool trigger = false;
    struct Point {
        glm::vec3 point;
        glm::vec3 normalOnB;  // points from b toward a
        float distance;
        float impulse;
    };
    std::vector<Point> points;
};

}  // namespace platform::physics_detail

namespace platform {

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};

    std::vector<std::unique_ptr<physics_detail::ColliderProxy>> colliders;  // registration order
    std::vector<std::unique_ptr<physics_detail::BodyProxy>> bodies;         // registration order
    uint64_t nextOrder = 1;
    uint64_t nextRegistration = 1;

    std::vector<physics_detail::ContactPair> pairs;  // touching after the last step
    // Shapes and bodies let go of since the last step, kept until no compound can name them.
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
    std::vector<std::unique_ptr<btRigidBody>> retiredBodies;

    // The collider behind a Bullet object and the compound child index a result names.
    Collider* ColliderOf(const btCollisionObject* object, int childIndex) const;
    physics_detail::ColliderProxy* ProxyOf(const btCollisionObject* object, int childIndex) const;
};

}  // namespace platform
