#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"

namespace platform {

class PhysicsWorld;
namespace physics_detail {
struct ColliderProxy;
}

enum class ColliderShape { Box, Sphere, Capsule };

// A collision volume on an object, solid or a trigger. Its layer is its object's layer. While enabled
// on an active object it is part of the World's physics; with a rigid body on its object or above it,
// it moves with that body, otherwise it is a static collider that code may still move.
class Collider : public Component {
public:
    ~Collider() override;

    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool isTrigger);
    // Offset of the volume from the object's origin, in the object's local space.
    glm::vec3 GetCenter() const { return center_; }
    void SetCenter(const glm::vec3& center);

    ColliderShape Shape() const { return shape_; }
    // World-space box around the volume, from the object's current pose.
    Bounds GetBounds() const;
    // The rigid body this collider moves with (on its object or an ancestor), or nullptr.
    Rigidbody* AttachedRigidbody() const;
    // Part of the physics right now (enabled on an active object).
    bool IsRegistered() const { return proxy_ != nullptr; }

    // Half extents of the volume in the object's local space, before scale (the box that holds it).
    virtual glm::vec3 LocalHalfExtents() const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Collider(ColliderShape shape) : shape_(shape) {}
    // The volume changed: the physics rebuilds its shape.
    void ShapeChanged();
    // For constructors, which run before the component has a World to report to.
    void SetCenterUnchecked(const glm::vec3& center) { center_ = center; }

private:
    friend class PhysicsWorld;
    ColliderShape shape_;
    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};
    PhysicsWorld* physics_ = nullptr;
    physics_detail::ColliderProxy* proxy_ = nullptr;
    uint64_t registration_ = 0;  // changes with every registration, so stale contacts can be told apart
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    explicit BoxCollider(const glm::vec3& size, const glm::vec3& center = glm::vec3(0.0f));
    glm::vec3 GetSize() const { return size_; }
    void SetSize(const glm::vec3& size);
    glm::vec3 LocalHalfExtents() const override { return glm::abs(size_) * 0.5f; }

private:
    glm::vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    explicit SphereCollider(float radius, const glm::vec3& center = glm::vec3(0.0f));
    float GetRadius() const { return radius_; }
    void SetRadius(float radius);
    glm::vec3 LocalHalfExtents() const override { return glm::vec3(radius_); }

private:
    float radius_ = 0.5f;
};

// A capsule along one local axis (0 x, 1 y, 2 z); the height counts the two half spheres.
class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    CapsuleCollider(float radius, float height, int direction = 1, const glm::vec3& center = glm::vec3(0.0f));
    float GetRadius() const { return radius_; }
    void SetRadius(float radius);
    float GetHeight() const { return height_; }
    void SetHeight(float height);
    int GetDirection() const { return direction_; }
    void SetDirection(int direction);
    glm::vec3 LocalHalfExtents() const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace platform
