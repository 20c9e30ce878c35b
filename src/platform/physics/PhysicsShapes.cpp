// Bullet shapes and poses of colliders and bodies.

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsImpl.h"

namespace platform::physics_detail {

namespace {
// Bullet's default collision margin; thin boxes get a smaller one so their inner box stays positive.
constexpr float kDefaultMargin = 0.04f;
// Floor for half extents and radii, so that a collider scaled to zero on an axis still gives
// Bullet a shape with some volume.
constexpr float kMinimumExtent = 1e-3f;
}  // namespace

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
            // The largest axis scale wins, because a sphere can't stretch: radius 0.5 at scale (1,
            // 2, 3) gives 1.5.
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
            // The height includes both round ends, while Bullet wants the straight part alone.
            // Height 2 and radius 0.5 along y at scale (1, 3, 2) give a radius of 1 and a cylinder
            // of 6 - 2 = 4; a capsule too short for its ends becomes a ball.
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
    // The centre is scaled before it is rotated, and the scale itself goes into the shape, not the
    // pose. Centre (1, 0, 0) at scale 2, turned 90 degrees about y, moves the pose by (0, 0, -2).
    const glm::vec3 position = t.GetPosition() + rotation * (collider.GetCenter() * t.GetLossyScale());
    return ToBt(position, rotation);
}

btTransform BodyPose(const Rigidbody& body) {
    return ToBt(body.transform().GetPosition(), body.transform().GetRotation());
}

}  // namespace platform::physics_detail
