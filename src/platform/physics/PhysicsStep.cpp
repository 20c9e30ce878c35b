// The physics step: code moves into the simulation, the simulation, poses back to the transforms.

#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/PhysicsImpl.h"

namespace platform {

using namespace physics_detail;

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::Prepare() {
    // Brings Bullet up to date before a step or a query. Dirty compounds are rebuilt first, since
    // they can still name retired shapes; after that the retired lists may be freed. SyncPoses
    // runs last, and what it retires through Rebuild waits for the next Prepare.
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
            // Setting the interpolation pose too keeps Bullet from reading the jump as a motion.
            rigid.setInterpolationWorldTransform(pose);
            proxy->seenVersion = version;
            if (proxy->inWorld) impl_->dynamics.updateSingleAabb(&rigid);
        }
        if (partsMoved) {
            auto* compound = static_cast<btCompoundShape*>(proxy->shape.get());
            // Child poses are relative to the body: with no rotation, a body at x = 10 and a part
            // at x = 12 put the child at x = 2.
            const btTransform toBody = BodyPose(body).inverse();
            for (size_t i = 0; i < proxy->parts.size(); ++i) {
                Collider& part = *proxy->parts[i]->collider;
                // Moved to another parent, or scaled: the part is attached again (the compound is
                // rebuilt at the next look).
                if (glm::abs(part.transform().GetLossyScale()) != glm::abs(proxy->parts[i]->shapeScale) ||
                    FindBody(part) != proxy.get()) {
                    // Rebuild leaves the parts list and the old compound alone, so the indices of
                    // this loop stay valid; the old shape waits in retiredShapes while the
                    // compound names it.
                    Rebuild(part);
                }
                compound->updateChildTransform(static_cast<int>(i), toBody * ColliderPose(part), false);
                proxy->partVersions[i] = part.transform().PoseVersion();
            }
            compound->recalculateLocalAabb();
            if (proxy->inWorld) impl_->dynamics.updateSingleAabb(&rigid);
        }
        if (body.movePosition_ || body.moveRotation_) {
            // Starts from the pose just synced, so a move without a turn keeps the rotation and a
            // turn without a move keeps the position. The requests are cleared once applied.
            btTransform target = rigid.getWorldTransform();
            if (body.movePosition_) target.setOrigin(ToBt(*body.movePosition_));
            if (body.moveRotation_) target.setRotation(ToBt(*body.moveRotation_));
            body.movePosition_.reset();
            body.moveRotation_.reset();
            rigid.setWorldTransform(target);
            // A kinematic body keeps its previous pose as the start of the move, so it sweeps and pushes.
            if (!body.isKinematic_) rigid.setInterpolationWorldTransform(target);
            // Tells WriteBack to copy the pose of a kinematic body, which it otherwise skips.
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
            // Attach makes a fresh object at the current pose if one is needed, so there is no old
            // object left to update.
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
        // Read after the write, so the next SyncPoses doesn't take the simulation's own result for
        // a move by code. The parts' versions are recorded for the same reason.
        proxy->seenVersion = body.transform().PoseVersion();
        for (size_t i = 0; i < proxy->parts.size(); ++i) {
            proxy->partVersions[i] = proxy->parts[i]->collider->transform().PoseVersion();
        }
    }
}

void PhysicsWorld::Simulate(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    Prepare();
    // With 0 substeps Bullet takes one step of exactly dt instead of splitting the time into its
    // own fixed steps.
    impl_->dynamics.stepSimulation(dt, 0);
    WriteBack();
    GatherContacts();
}

}  // namespace platform
