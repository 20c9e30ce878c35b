/*
 * Keeps Bullet's objects in line with the registered colliders and finds the collider behind a
 * Bullet object. Register makes a proxy, and Attach builds its shape, then either marks the body's
 * compound dirty, for a solid collider under a body, or gives the collider its own object. Detach
 * undoes the link, and Rebuild runs Detach and Attach in turn. Replaced shapes go to
 * retiredShapes, because a compound may name them until the next Prepare. A frame hook runs
 * Simulate in the physics phase.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/PhysicsImpl.h"

namespace platform {

using namespace physics_detail;

// ---------------------------------------------------------------------------------------------
// Look-ups from Bullet objects back to colliders

ColliderProxy* PhysicsWorld::Impl::ProxyOf(const btCollisionObject* object, int childIndex) const {
    if (!object) return nullptr;
    // The user index must be checked before the cast, as it alone tells which proxy type the
    // pointer holds.
    if (object->getUserIndex() == kColliderObject) return static_cast<ColliderProxy*>(object->getUserPointer());
    if (object->getUserIndex() == kBodyObject) {
        auto* body = static_cast<BodyProxy*>(object->getUserPointer());
        // Callers pass -1 when Bullet named no child. A body with one part can still answer then;
        // with several parts the result is null, which the query filters refuse.
        if (childIndex >= 0 && childIndex < static_cast<int>(body->parts.size())) return body->parts[childIndex];
        if (body->parts.size() == 1) return body->parts[0];
    }
    return nullptr;
}

Collider* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* object, int childIndex) const {
    ColliderProxy* proxy = ProxyOf(object, childIndex);
    return proxy ? proxy->collider : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Life of the service

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
    impl_->dynamics.setGravity(ToBt(gravity_));
    // Static and code-moved colliders update their boxes when they move, not every step.
    impl_->dynamics.setForceUpdateAllAabbs(false);
    // Boxes of moving objects are widened along their motion, so that walking agents are re-sorted
    // into the broadphase every few steps rather than every step.
    impl_->broadphase.m_prediction = 1.0f;
    hook_ = world_.AddFrameHook(FramePhase::Physics, [this] { Simulate(world_.GetTime().fixedDeltaTime); });
}

PhysicsWorld::~PhysicsWorld() {
    // The hook captures this, so it goes before anything it would use.
    world_.RemoveFrameHook(hook_);
    // Components may outlive the service while their World shuts down: they must not reach back.
    for (auto& proxy : impl_->colliders) {
        // Objects leave the simulation while both still exist: the proxies are declared after
        // dynamics in Impl and so are destroyed before it, which would leave Bullet with dangling
        // pointers.
        if (proxy->object) impl_->dynamics.removeCollisionObject(proxy->object.get());
        proxy->collider->proxy_ = nullptr;
        proxy->collider->physics_ = nullptr;
    }
    for (auto& body : impl_->bodies) {
        if (body->inWorld) impl_->dynamics.removeRigidBody(body->rigid.get());
        body->body->proxy_ = nullptr;
        body->body->physics_ = nullptr;
    }
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z)) {
        world_.GetLog().Warning("Physics gravity must be finite; it was left unchanged.");
        return;
    }
    gravity_ = gravity;
    impl_->dynamics.setGravity(ToBt(gravity));
    // Bullet's setGravity overwrites the gravity of active bodies, so each body's own settings are
    // applied again after it.
    for (auto& body : impl_->bodies) ApplyBodySettings(*body->body);
}

std::vector<Collider*> PhysicsWorld::StaticColliders() const {
    std::vector<Collider*> found;
    for (const auto& proxy : impl_->colliders) {
        // What counts is that no body moves the collider, so one whose transform is moved by code
        // is listed too.
        if (!proxy->body && !proxy->collider->IsTrigger()) found.push_back(proxy->collider);
    }
    return found;
}

// ---------------------------------------------------------------------------------------------
// Colliders

BodyProxy* PhysicsWorld::FindBody(const Collider& collider) const {
    // One body per object; this runs for every collider that moved, so it allocates nothing.
    for (const GameObject* go = &collider.gameObject(); go; go = go->ParentObject()) {
        const Rigidbody* rb = go->GetComponent<Rigidbody>();
        // The nearest registered body wins, starting at the collider's own object. A body without
        // a proxy is passed over and the search goes on to the parent.
        if (rb && rb->proxy_) return rb->proxy_;
    }
    return nullptr;
}

void PhysicsWorld::Register(Collider& collider) {
    if (collider.proxy_) return;
    auto proxy = std::make_unique<ColliderProxy>();
    proxy->collider = &collider;
    proxy->order = impl_->nextOrder++;
    collider.proxy_ = proxy.get();
    collider.physics_ = this;
    collider.registration_ = impl_->nextRegistration++;
    // The reference stays good after the move below, since the pointer changes hands and the proxy
    // stays where it is.
    ColliderProxy& raw = *proxy;
    impl_->colliders.push_back(std::move(proxy));
    Attach(raw);
}

void PhysicsWorld::Unregister(Collider& collider) {
    ColliderProxy* proxy = collider.proxy_;
    if (!proxy) return;
    // Contacts are dropped and the proxy detached while the collider still points to it. The shape
    // outlives the proxy in retiredShapes, because the body's compound may still name it.
    DropContacts(collider);
    Detach(*proxy);
    collider.proxy_ = nullptr;
    collider.physics_ = nullptr;
    auto& list = impl_->colliders;
    auto it = std::find_if(list.begin(), list.end(), [proxy](const auto& p) { return p.get() == proxy; });
    if (it != list.end()) {
        impl_->retiredShapes.push_back(std::move((*it)->shape));
        list.erase(it);
    }
}

void PhysicsWorld::Rebuild(Collider& collider) {
    if (!collider.proxy_) return;
    Detach(*collider.proxy_);
    Attach(*collider.proxy_);
}

void PhysicsWorld::Attach(ColliderProxy& proxy) {
    Collider& collider = *proxy.collider;
    if (proxy.shape) impl_->retiredShapes.push_back(std::move(proxy.shape));
    // Kept so that SyncPoses can tell a change of scale, which needs a new shape, from a plain
    // move.
    proxy.shapeScale = collider.transform().GetLossyScale();
    proxy.shape = MakeShape(collider, proxy.shapeScale);
    proxy.body = FindBody(collider);
    if (proxy.body) {
        proxy.body->attached.push_back(&proxy);
        // A solid part only marks the compound here; Prepare rebuilds it before the next step or
        // query. A trigger is no part of the compound, so it leaves the body's shape as it was.
        if (!collider.IsTrigger()) proxy.body->shapeDirty = true;
    }
    // Solid parts of a body live in its compound; every other collider has its own object.
    if (!proxy.body || collider.IsTrigger()) AddOwnObject(proxy);
}

void PhysicsWorld::AddOwnObject(ColliderProxy& proxy) {
    Collider& collider = *proxy.collider;
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(proxy.shape.get());
    object->setWorldTransform(ColliderPose(collider));
    object->setUserIndex(kColliderObject);
    object->setUserPointer(&proxy);
    int flags = 0;
    // Bullet still finds contacts with such an object but doesn't push anything apart.
    if (collider.IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    int group = kBodyGroup;
    int mask = kBodyMask;
    if (proxy.body) {
        // A trigger riding on a body follows it every step.
        object->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        object->forceActivationState(ISLAND_SLEEPING);
        group = kLooseGroup;
        mask = kLooseMask;
    }
    object->setCollisionFlags(flags);
    object->setFriction(0.6f);
    object->setRestitution(0.0f);
    // The pose was set above, so recording its version spares the next SyncPoses a second update.
    proxy.seenVersion = collider.transform().PoseVersion();
    proxy.object = std::move(object);
    impl_->dynamics.addCollisionObject(proxy.object.get(), group, mask);
}

void PhysicsWorld::Detach(ColliderProxy& proxy) {
    if (proxy.object) {
        // Bullet holds a raw pointer to the object, so it is taken out of the world before it is
        // destroyed.
        impl_->dynamics.removeCollisionObject(proxy.object.get());
        proxy.object.reset();
    }
    if (BodyProxy* body = proxy.body) {
        auto& attached = body->attached;
        attached.erase(std::remove(attached.begin(), attached.end(), &proxy), attached.end());
        if (std::find(body->parts.begin(), body->parts.end(), &proxy) != body->parts.end()) {
            // The compound still names this part's shape until it is rebuilt, so the shape is kept.
            body->shapeDirty = true;
        }
        // The shape stays in the proxy, for Attach or Unregister to retire.
        proxy.body = nullptr;
    }
}

}  // namespace platform
