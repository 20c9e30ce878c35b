// Rigid bodies: their compound shapes, settings, velocities and forces.

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/PhysicsImpl.h"

namespace platform {

using namespace physics_detail;

namespace {

// A frozen axis gets factor 0 and a free one 1: freezing only y gives (1, 0, 1).
btVector3 AxisFactors(uint32_t constraints, uint32_t x, uint32_t y, uint32_t z) {
    return btVector3((constraints & x) ? 0.0f : 1.0f, (constraints & y) ? 0.0f : 1.0f, (constraints & z) ? 0.0f : 1.0f);
}

// Bullet damps by (1 - d)^dt; the engine's drag slows by 1 / (1 + dt * drag) per step.
float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    // With drag 1 and dt 0.02 a step keeps 1 / 1.02, about 0.980. Raised to the 50 steps of a
    // second that leaves about 0.372, so the damping is about 0.628, and Bullet's (1 - 0.628)^0.02
    // is 0.980 again.
    const float perStep = 1.0f / (1.0f + dt * drag);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}


}  // namespace

// ---------------------------------------------------------------------------------------------
// Rigid bodies

void PhysicsWorld::Register(Rigidbody& body) {
    if (body.proxy_) return;
    auto proxy = std::make_unique<BodyProxy>();
    proxy->body = &body;
    // Only a placeholder, so that the rigid body has a shape from the start; RebuildBody below
    // replaces it.
    proxy->shape = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(body.mass_, nullptr, proxy->shape.get());
    info.m_friction = 0.6f;
    info.m_restitution = 0.0f;
    proxy->rigid = std::make_unique<btRigidBody>(info);
    proxy->rigid->setUserIndex(kBodyObject);
    proxy->rigid->setUserPointer(proxy.get());
    proxy->rigid->setWorldTransform(BodyPose(body));
    proxy->rigid->setInterpolationWorldTransform(BodyPose(body));
    proxy->seenVersion = body.transform().PoseVersion();
    body.proxy_ = proxy.get();
    body.physics_ = this;
    // Taken before the move, which leaves proxy empty; the object itself stays at the same
    // address.
    BodyProxy& raw = *proxy;
    impl_->bodies.push_back(std::move(proxy));
    // Colliders already registered below this body now move with it.
    for (Collider* collider : body.gameObject().GetComponentsInChildren<Collider>()) {
        // FindBody must name this body: a collider that belongs to another body further down stays
        // with that one.
        if (collider->proxy_ && FindBody(*collider) == &raw && collider->proxy_->body != &raw) {
            Detach(*collider->proxy_);
            Attach(*collider->proxy_);
        }
    }
    raw.shapeDirty = true;
    RebuildBody(raw);
    raw.rigid->setLinearVelocity(ToBt(body.velocity_));
    raw.rigid->setAngularVelocity(ToBt(body.angularVelocity_));
}

void PhysicsWorld::Unregister(Rigidbody& body) {
    BodyProxy* proxy = body.proxy_;
    if (!proxy) return;
    // Velocities and pending moves are dropped, so a body that is registered again does not resume
    // its old motion.
    body.velocity_ = glm::vec3(0.0f);
    body.angularVelocity_ = glm::vec3(0.0f);
    body.movePosition_.reset();
    body.moveRotation_.reset();
    body.proxy_ = nullptr;
    body.physics_ = nullptr;
    if (proxy->inWorld) impl_->dynamics.removeRigidBody(proxy->rigid.get());
    proxy->inWorld = false;
    // Its colliders go on alone, or with a body further up.
    const auto attached = proxy->attached;
    proxy->parts.clear();
    // This list is a copy, so changes to the proxy's own list during Detach and Attach cannot
    // upset the loop.
    for (ColliderProxy* collider : attached) {
        Detach(*collider);
        Attach(*collider);
    }
    auto& list = impl_->bodies;
    auto it = std::find_if(list.begin(), list.end(), [proxy](const auto& p) { return p.get() == proxy; });
    if (it != list.end()) {
        // The Bullet objects move to the retired lists and so outlive the proxy, which erase
        // destroys; the moves must therefore come first, and proxy must not be used afterwards.
        impl_->retiredShapes.push_back(std::move((*it)->shape));
        impl_->retiredBodies.push_back(std::move((*it)->rigid));
        list.erase(it);
    }
}

void PhysicsWorld::Rebuild(Rigidbody& body) {
    // Only raises the flag that RebuildBody clears, so several changes in a row can share one
    // rebuild.
    if (body.proxy_) body.proxy_->shapeDirty = true;
}

// Puts the body's compound together from its solid parts and (re)adds it to the simulation.
void PhysicsWorld::RebuildBody(BodyProxy& proxy) {
    Rigidbody& body = *proxy.body;
    btRigidBody& rigid = *proxy.rigid;
    // Kept across the rebuild, so that a change of shape does not stop a moving body.
    const btVector3 velocity = rigid.getLinearVelocity();
    const btVector3 angular = rigid.getAngularVelocity();
    // The body leaves the simulation before its shape changes, because Bullet sets up its
    // broadphase entry from the shape when the body is added.
    if (proxy.inWorld) impl_->dynamics.removeRigidBody(&rigid);
    proxy.inWorld = false;

    // Retired, not destroyed: the rigid body still points to the old shape until setCollisionShape
    // below.
    impl_->retiredShapes.push_back(std::move(proxy.shape));
    proxy.parts.clear();
    proxy.partVersions.clear();
    const btTransform bodyPose = BodyPose(body);
    const btTransform toBody = bodyPose.inverse();
    std::unique_ptr<btCompoundShape> compound;
    for (ColliderProxy* part : proxy.attached) {
        if (part->collider->IsTrigger()) continue;
        if (!compound) compound = std::make_unique<btCompoundShape>(false);
        // Child poses are relative to the body: with no rotation, a body at x = 10 and a collider
        // at x = 12 put the child at x = 2. The compound does not own the child shape, which stays
        // with its collider's proxy.
        compound->addChildShape(toBody * ColliderPose(*part->collider), part->shape.get());
        // Triggers are skipped above, so parts can be shorter than attached. Entry i of parts and
        // of partVersions belongs to child i of the compound.
        proxy.parts.push_back(part);
        proxy.partVersions.push_back(part->collider->transform().PoseVersion());
    }
    const bool empty = !compound;
    if (empty) {
        proxy.shape = std::make_unique<btEmptyShape>();
    } else {
        proxy.shape = std::move(compound);
    }
    rigid.setCollisionShape(proxy.shape.get());
    rigid.setWorldTransform(bodyPose);
    rigid.setInterpolationWorldTransform(bodyPose);
    proxy.seenVersion = body.transform().PoseVersion();

    int flags = rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (body.isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rigid.setCollisionFlags(flags);
    rigid.forceActivationState(DISABLE_DEACTIVATION);
    // Needed before adding as well, because Bullet looks at the body's mass and flags while it
    // adds it.
    ApplyBodySettings(body);
    // Without solid parts the mask is 0: the body still moves but collides with nothing.
    impl_->dynamics.addRigidBody(&rigid, kBodyGroup, empty ? 0 : kBodyMask);
    proxy.inWorld = true;
    ApplyBodySettings(body);  // adding resets gravity to the world's
    rigid.setLinearVelocity(body.isKinematic_ ? btVector3(0, 0, 0) : velocity);
    rigid.setAngularVelocity(body.isKinematic_ ? btVector3(0, 0, 0) : angular);
    proxy.shapeDirty = false;
}

void PhysicsWorld::ApplyBodySettings(Rigidbody& body) {
    BodyProxy* proxy = body.proxy_;
    if (!proxy) return;
    btRigidBody& rigid = *proxy->rigid;
    if (body.isKinematic_) {
        // Mass 0 is Bullet's sign for a body that forces and impulses cannot move.
        rigid.setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        // An empty shape cannot work out an inertia, so a body without parts gets a fixed one:
        // mass 2 gives 0.2 about each axis.
        if (!proxy->parts.empty()) {
            proxy->shape->calculateLocalInertia(body.mass_, inertia);
        } else {
            inertia = btVector3(1, 1, 1) * (0.1f * body.mass_);  // a small ball's, for a body without parts
        }
        rigid.setMassProps(body.mass_, inertia);
    }
    // Must follow setMassProps: it derives the world-space inverse inertia, which AddTorque reads.
    rigid.updateInertiaTensor();
    // The gyroscopic term would turn a body about a frozen axis, so it stays off.
    int flags = 0;
    // Keeps Bullet from handing this body the world's gravity when it is added.
    if (!body.useGravity_) flags |= BT_DISABLE_WORLD_GRAVITY;
    rigid.setFlags(flags);
    // Bullet turns this acceleration into a force with the current mass, so the mass has to be set
    // first.
    rigid.setGravity(body.useGravity_ ? ToBt(gravity_) : btVector3(0, 0, 0));
    const float dt = world_.GetTime().fixedDeltaTime;
    // The damping fits only the fixed step read here; after a change of step the settings must be
    // applied again.
    rigid.setDamping(DampingFor(body.drag_, dt), DampingFor(body.angularDrag_, dt));
    const uint32_t c = body.constraints_;
    rigid.setLinearFactor(AxisFactors(c, kFreezePositionX, kFreezePositionY, kFreezePositionZ));
    rigid.setAngularFactor(AxisFactors(c, kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ));
    // The factors act on forces and impulses, not on motion already there, so that is cleared by
    // hand: velocity (3, -2, 0) with y frozen becomes (3, 0, 0).
    rigid.setAngularVelocity(rigid.getAngularVelocity() * rigid.getAngularFactor());
    rigid.setLinearVelocity(rigid.getLinearVelocity() * rigid.getLinearFactor());
}

void PhysicsWorld::SetVelocity(Rigidbody& body, const glm::vec3& velocity) {
    if (!body.proxy_) return;
    btRigidBody& rigid = *body.proxy_->rigid;
    rigid.setLinearVelocity(ToBt(velocity) * rigid.getLinearFactor());
}

void PhysicsWorld::SetAngularVelocity(Rigidbody& body, const glm::vec3& angularVelocity) {
    if (!body.proxy_) return;
    btRigidBody& rigid = *body.proxy_->rigid;
    rigid.setAngularVelocity(ToBt(angularVelocity) * rigid.getAngularFactor());
}

glm::vec3 PhysicsWorld::GetVelocity(const Rigidbody& body) const {
    // While registered, Bullet holds the true velocity; the field counts only without a proxy.
    return body.proxy_ ? ToGlm(body.proxy_->rigid->getLinearVelocity()) : body.velocity_;
}

glm::vec3 PhysicsWorld::GetAngularVelocity(const Rigidbody& body) const {
    return body.proxy_ ? ToGlm(body.proxy_->rigid->getAngularVelocity()) : body.angularVelocity_;
}

void PhysicsWorld::AddForce(Rigidbody& body, const glm::vec3& force, ForceMode mode) {
    if (!body.proxy_ || body.isKinematic_) return;
    btRigidBody& rigid = *body.proxy_->rigid;
    const btVector3 f = ToBt(force);
    // Forces gather until the next step, while impulses change the velocity at once. Multiplying
    // by the mass cancels Bullet's division by it. With mass 2, a value of 10 and a step of 0.02,
    // Force adds 0.1 to the velocity, Acceleration 0.2, Impulse 5 and VelocityChange 10, before
    // damping.
    switch (mode) {
        case ForceMode::Force: rigid.applyCentralForce(f); break;
        case ForceMode::Acceleration: rigid.applyCentralForce(f * body.mass_); break;
        case ForceMode::Impulse: rigid.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: rigid.applyCentralImpulse(f * body.mass_); break;
    }
}

void PhysicsWorld::AddTorque(Rigidbody& body, const glm::vec3& torque, ForceMode mode) {
    // The kinematic test also protects the cases below: such a body has a zero inverse inertia,
    // which cannot be inverted.
    if (!body.proxy_ || body.isKinematic_) return;
    btRigidBody& rigid = *body.proxy_->rigid;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: rigid.applyTorque(t); break;
        case ForceMode::Impulse: rigid.applyTorqueImpulse(t); break;
        // Without mass: the change of angular velocity itself, scaled by the inertia.
        case ForceMode::Acceleration: {
            // Bullet multiplies a torque by the inverse inertia, so multiplying by the inertia
            // first cancels it: with inertia 4 about y, a value of 3 becomes torque 12 and an
            // angular acceleration of 3.
            const btMatrix3x3 inertia = rigid.getInvInertiaTensorWorld().inverse();
            rigid.applyTorque(inertia * t);
            break;
        }
        case ForceMode::VelocityChange: {
            const btMatrix3x3 inertia = rigid.getInvInertiaTensorWorld().inverse();
            rigid.applyTorqueImpulse(inertia * t);
            break;
        }
    }
}

}  // namespace platform
