#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/PhysicsImpl.h"

namespace platform {

using namespace physics_detail;

namespace {

// Bullet's default collision margin; thin boxes get a smaller one so their inner box stays positive.
constexpr float kDefaultMargin = 0.04f;
constexpr float kMinimumExtent = 1e-3f;

std::unique_ptr<btCollisionShape> MakeShape(const Collider& collider, const glm::vec3& lossyScale) {
    const glm::vec3 scale = glm::abs(lossyScale);
    switch (collider.Shape()) {
        case ColliderShape::Box: {
            const glm::vec3 half = glm::max(collider.LocalHalfExtents() * scale, glm::vec3(kMinimumExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            box->setMargin(std::min(kDefaultMargin, 0.5f * std::min({half.x, half.y, half.z})));
            return box;
        }
        case ColliderShape::Sphere: {
            const float radius = collider.LocalHalfExtents().x * std::max({scale.x, scale.y, scale.z});
            return std::make_unique<btSphereShape>(std::max(radius, kMinimumExtent));
        }
        case ColliderShape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            const int axis = capsule.GetDirection();
            const int other1 = (axis + 1) % 3;
            const int other2 = (axis + 2) % 3;
            const float radius =
                std::max(capsule.GetRadius() * std::max(scale[other1], scale[other2]), kMinimumExtent);
            const float cylinder = std::max(capsule.GetHeight() * scale[axis] - 2.0f * radius, 0.0f);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            return std::make_unique<btCapsuleShape>(radius, cylinder);
        }
    }
    return nullptr;
}

// Where the volume sits in the world: the object's pose with the centre offset applied.
btTransform ColliderPose(const Collider& collider) {
    const Transform& t = collider.transform();
    const glm::quat rotation = t.GetRotation();
    const glm::vec3 position = t.GetPosition() + rotation * (collider.GetCenter() * t.GetLossyScale());
    return ToBt(position, rotation);
}

btTransform BodyPose(const Rigidbody& body) {
    return ToBt(body.transform().GetPosition(), body.transform().GetRotation());
}

btVector3 AxisFactors(uint32_t constraints, uint32_t x, uint32_t y, uint32_t z) {
    return btVector3((constraints & x) ? 0.0f : 1.0f, (constraints & y) ? 0.0f : 1.0f, (constraints & z) ? 0.0f : 1.0f);
}

// Bullet damps by (1 - d)^dt; the engine's drag slows by 1 / (1 + dt * drag) per step.
float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    const float perStep = 1.0f / (1.0f + dt * drag);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Look-ups from Bullet objects back to colliders

ColliderProxy* PhysicsWorld::Impl::ProxyOf(const btCollisionObject* object, int childIndex) const {
    if (!object) return nullptr;
    if (object->getUserIndex() == kColliderObject) return static_cast<ColliderProxy*>(object->getUserPointer());
    if (object->getUserIndex() == kBodyObject) {
        auto* body = static_cast<BodyProxy*>(object->getUserPointer());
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
    world_.RemoveFrameHook(hook_);
    // Components may outlive the service while their World shuts down: they must not reach back.
    for (auto& proxy : impl_->colliders) {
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
    for (auto& body : impl_->bodies) ApplyBodySettings(*body->body);
}

std::vector<Collider*> PhysicsWorld::StaticColliders() const {
    std::vector<Collider*> found;
    for (const auto& proxy : impl_->colliders) {
        if (!proxy->body && !proxy->collider->IsTrigger()) found.push_back(proxy->collider);
    }
    return found;
}

// ---------------------------------------------------------------------------------------------
// Colliders

BodyProxy* PhysicsWorld::FindBody(const Collider& collider) const {
    for (const GameObject* go = &collider.gameObject(); go; go = go->ParentObject()) {
        for (Rigidbody* rb : go->GetComponents<Rigidbody>()) {
            if (rb->proxy_) return rb->proxy_;
        }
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
    ColliderProxy& raw = *proxy;
    impl_->colliders.push_back(std::move(proxy));
    Attach(raw);
}

void PhysicsWorld::Unregister(Collider& collider) {
    ColliderProxy* proxy = collider.proxy_;
    if (!proxy) return;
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
    proxy.shapeScale = collider.transform().GetLossyScale();
    proxy.shape = MakeShape(collider, proxy.shapeScale);
    proxy.body = FindBody(collider);
    if (proxy.body) {
        proxy.body->attached.push_back(&proxy);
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
    proxy.seenVersion = collider.transform().PoseVersion();
    proxy.object = std::move(object);
    impl_->dynamics.addCollisionObject(proxy.object.get(), group, mask);
}

void PhysicsWorld::Detach(ColliderProxy& proxy) {
    if (proxy.object) {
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
        proxy.body = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Rigid bodies

void PhysicsWorld::Register(Rigidbody& body) {
    if (body.proxy_) return;
    auto proxy = std::make_unique<BodyProxy>();
    proxy->body = &body;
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
    BodyProxy& raw = *proxy;
    impl_->bodies.push_back(std::move(proxy));
    // Colliders already registered below this body now move with it.
    for (Collider* collider : body.gameObject().GetComponentsInChildren<Collider>()) {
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
    for (ColliderProxy* collider : attached) {
        Detach(*collider);
        Attach(*collider);
    }
    auto& list = impl_->bodies;
    auto it = std::find_if(list.begin(), list.end(), [proxy](const auto& p) { return p.get() == proxy; });
    if (it != list.end()) {
        impl_->retiredShapes.push_back(std::move((*it)->shape));
        impl_->retiredBodies.push_back(std::move((*it)->rigid));
        list.erase(it);
    }
}

void PhysicsWorld::Rebuild(Rigidbody& body) {
    if (body.proxy_) body.proxy_->shapeDirty = true;
}

// Puts the body's compound together from its solid parts and (re)adds it to the simulation.
void PhysicsWorld::RebuildBody(BodyProxy& proxy) {
    Rigidbody& body = *proxy.body;
    btRigidBody& rigid = *proxy.rigid;
    const btVector3 velocity = rigid.getLinearVelocity();
    const btVector3 angular = rigid.getAngularVelocity();
    if (proxy.inWorld) impl_->dynamics.removeRigidBody(&rigid);
    proxy.inWorld = false;

    impl_->retiredShapes.push_back(std::move(proxy.shape));
    proxy.parts.clear();
    proxy.partVersions.clear();
    const btTransform bodyPose = BodyPose(body);
    const btTransform toBody = bodyPose.inverse();
    std::unique_ptr<btCompoundShape> compound;
    for (ColliderProxy* part : proxy.attached) {
        if (part->collider->IsTrigger()) continue;
        if (!compound) compound = std::make_unique<btCompoundShape>(false);
        compound->addChildShape(toBody * ColliderPose(*part->collider), part->shape.get());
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
    ApplyBodySettings(body);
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
        rigid.setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        if (!proxy->parts.empty()) {
            proxy->shape->calculateLocalInertia(body.mass_, inertia);
        } else {
            inertia = btVector3(1, 1, 1) * (0.1f * body.mass_);  // a small ball's, for a body without parts
        }
        rigid.setMassProps(body.mass_, inertia);
    }
    rigid.updateInertiaTensor();
    // The gyroscopic term would turn a body about a frozen axis, so it stays off.
    int flags = 0;
    if (!body.useGravity_) flags |= BT_DISABLE_WORLD_GRAVITY;
    rigid.setFlags(flags);
    rigid.setGravity(body.useGravity_ ? ToBt(gravity_) : btVector3(0, 0, 0));
    const float dt = world_.GetTime().fixedDeltaTime;
    rigid.setDamping(DampingFor(body.drag_, dt), DampingFor(body.angularDrag_, dt));
    const uint32_t c = body.constraints_;
    rigid.setLinearFactor(AxisFactors(c, kFreezePositionX, kFreezePositionY, kFreezePositionZ));
    rigid.setAngularFactor(AxisFactors(c, kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ));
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
    return body.proxy_ ? ToGlm(body.proxy_->rigid->getLinearVelocity()) : body.velocity_;
}

glm::vec3 PhysicsWorld::GetAngularVelocity(const Rigidbody& body) const {
    return body.proxy_ ? ToGlm(body.proxy_->rigid->getAngularVelocity()) : body.angularVelocity_;
}

void PhysicsWorld::AddForce(Rigidbody& body, const glm::vec3& force, ForceMode mode) {
    if (!body.proxy_ || body.isKinematic_) return;
    btRigidBody& rigid = *body.proxy_->rigid;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: rigid.applyCentralForce(f); break;
        case ForceMode::Acceleration: rigid.applyCentralForce(f * body.mass_); break;
        case ForceMode::Impulse: rigid.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: rigid.applyCentralImpulse(f * body.mass_); break;
    }
}

void PhysicsWorld::AddTorque(Rigidbody& body, const glm::vec3& torque, ForceMode mode) {
    if (!body.proxy_ || body.isKinematic_) return;
    btRigidBody& rigid = *body.proxy_->rigid;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: rigid.applyTorque(t); break;
        case ForceMode::Impulse: rigid.applyTorqueImpulse(t); break;
        // Without mass: the change of angular velocity itself, scaled by the inertia.
        case ForceMode::Acceleration: {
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

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::Prepare() {
    for (auto& body : impl_->bodies) {
        if (body->shapeDirty) RebuildBody(*body);
    }
    impl_->retiredShapes.clear();
    impl_->retiredBodies.clear();
    SyncPoses();
}

void PhysicsWorld::SyncPoses() {
    for (auto& proxy : impl_->bodies) {
        Rigidbody& body = *proxy->body;
        btRigidBody& rigid = *proxy->rigid;
        bool partsMoved = false;
        for (size_t i = 0; i < proxy->parts.size(); ++i) {
            if (proxy->parts[i]->collider->transform().PoseVersion() != proxy->partVersions[i]) partsMoved = true;
        }
        const uint64_t version = body.transform().PoseVersion();
        if (version != proxy->seenVersion) {
            // Moved by code: put there, velocity kept.
            const btTransform pose = BodyPose(body);
            rigid.setWorldTransform(pose);
            rigid.setInterpolationWorldTransform(pose);
            proxy->seenVersion = version;
            if (proxy->inWorld) impl_->dynamics.updateSingleAabb(&rigid);
        }
        if (partsMoved) {
            auto* compound = static_cast<btCompoundShape*>(proxy->shape.get());
            const btTransform toBody = BodyPose(body).inverse();
            for (size_t i = 0; i < proxy->parts.size(); ++i) {
                Collider& part = *proxy->parts[i]->collider;
                // Moved to another parent, or scaled: the part is attached again (the compound is
                // rebuilt at the next look).
                if (glm::abs(part.transform().GetLossyScale()) != glm::abs(proxy->parts[i]->shapeScale) ||
                    FindBody(part) != proxy.get()) {
                    Rebuild(part);
                }
                compound->updateChildTransform(static_cast<int>(i), toBody * ColliderPose(part), false);
                proxy->partVersions[i] = part.transform().PoseVersion();
            }
            compound->recalculateLocalAabb();
            if (proxy->inWorld) impl_->dynamics.updateSingleAabb(&rigid);
        }
        if (body.movePosition_ || body.moveRotation_) {
            btTransform target = rigid.getWorldTransform();
            if (body.movePosition_) target.setOrigin(ToBt(*body.movePosition_));
            if (body.moveRotation_) target.setRotation(ToBt(*body.moveRotation_));
            body.movePosition_.reset();
            body.moveRotation_.reset();
            rigid.setWorldTransform(target);
            // A kinematic body keeps its previous pose as the start of the move, so it sweeps and pushes.
            if (!body.isKinematic_) rigid.setInterpolationWorldTransform(target);
            proxy->moved = true;
            if (proxy->inWorld) impl_->dynamics.updateSingleAabb(&rigid);
        }
    }
    for (auto& proxy : impl_->colliders) {
        if (!proxy->object) continue;
        const Transform& t = proxy->collider->transform();
        const uint64_t version = t.PoseVersion();
        if (version == proxy->seenVersion) continue;
        proxy->seenVersion = version;
        // Scaled, or put under (or taken from) a rigid body: attached again.
        if (glm::abs(t.GetLossyScale()) != glm::abs(proxy->shapeScale) || FindBody(*proxy->collider) != proxy->body) {
            Rebuild(*proxy->collider);
            continue;
        }
        proxy->object->setWorldTransform(ColliderPose(*proxy->collider));
        impl_->dynamics.updateSingleAabb(proxy->object.get());
    }
}

void PhysicsWorld::WriteBack() {
    for (auto& proxy : impl_->bodies) {
        Rigidbody& body = *proxy->body;
        btRigidBody& rigid = *proxy->rigid;
        if (body.isKinematic_ && !proxy->moved) continue;
        proxy->moved = false;
        if (!body.isKinematic_) {
            // Frozen axes stay frozen whatever the solver did.
            rigid.setAngularVelocity(rigid.getAngularVelocity() * rigid.getAngularFactor());
        }
        const btTransform& pose = rigid.getWorldTransform();
        body.transform().SetPositionAndRotation(ToGlm(pose.getOrigin()), glm::normalize(ToGlm(pose.getRotation())));
        proxy->seenVersion = body.transform().PoseVersion();
        for (size_t i = 0; i < proxy->parts.size(); ++i) {
            proxy->partVersions[i] = proxy->parts[i]->collider->transform().PoseVersion();
        }
    }
}

void PhysicsWorld::Simulate(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    Prepare();
    impl_->dynamics.stepSimulation(dt, 0);
    WriteBack();
    GatherContacts();
}

}  // namespace platform
