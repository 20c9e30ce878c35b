/*
 * Validates the dimensions of collider volumes and tells the physics world when they change. The
 * setters end in ShapeChanged, which asks for a rebuild only while physics_ is set; until then a
 * new value just waits in its field. Enabling registers the collider with the World's
 * PhysicsWorld, while disabling or destroying it unregisters through physics_. GetBounds and
 * AttachedRigidbody also answer for an unregistered collider, from the transform and the object
 * hierarchy.
 */
#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/PhysicsImpl.h"

namespace platform {

namespace {

// Sizes are magnitudes: a negative or non-finite one is reported and read as its size or 0.
float CheckedLength(World& world, float value, const char* what) {
    // Tested before the sign: NaN < 0 is false, so NaN would otherwise pass through as a size.
    if (!std::isfinite(value)) {
        world.GetLog().Warning(std::string("A collider ") + what + " must be finite; 0 was used.");
        return 0.0f;
    }
    if (value < 0.0f) {
        world.GetLog().Warning(std::string("A collider ") + what + " cannot be negative; its size was used.");
        return -value;
    }
    return value;
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// The derived part is already destroyed here, so nothing reached from Unregister may call the pure
// virtual LocalHalfExtents.
Collider::~Collider() {
    if (physics_) physics_->Unregister(*this);
}

void Collider::OnEnable() { world().GetService<PhysicsWorld>().Register(*this); }

void Collider::OnDisable() {
    if (physics_) physics_->Unregister(*this);
}

void Collider::SetIsTrigger(bool isTrigger) {
    if (isTrigger_ == isTrigger) return;
    isTrigger_ = isTrigger;
    ShapeChanged();
}

void Collider::SetCenter(const glm::vec3& center) {
    if (!Finite(center)) {
        world().GetLog().Warning("A collider centre must be finite; it was left unchanged.");
        return;
    }
    center_ = center;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (physics_) physics_->Rebuild(*this);
}

Bounds Collider::GetBounds() const {
    const Transform& t = transform();
    const glm::vec3 scale = glm::abs(t.GetLossyScale());
    const glm::quat rotation = t.GetRotation();
    glm::vec3 half = LocalHalfExtents() * scale;
    // A sphere stays round under uneven scale and takes the largest factor: radius 0.5 with scale
    // (1, 3, 2) gives 1.5 on each axis.
    if (shape_ == ColliderShape::Sphere) half = glm::vec3(LocalHalfExtents().x * std::max({scale.x, scale.y, scale.z}));
    // The box around a turned box: each world axis gathers the extents along it.
    const glm::mat3 m = glm::mat3_cast(rotation);
    glm::vec3 extents(0.0f);
    // Column m[axis] is the local axis in world space. A box with half extents (1, 1, 1) turned 45
    // degrees about y gets about (1.41, 1, 1.41).
    for (int axis = 0; axis < 3; ++axis) extents += glm::abs(m[axis]) * half[axis];
    if (shape_ == ColliderShape::Sphere) extents = half;
    Bounds bounds;
    // The signed scale is used here, unlike for the extents, so a mirrored object carries its
    // offset to the other side.
    bounds.center = t.GetPosition() + rotation * (center_ * t.GetLossyScale());
    bounds.extents = extents;
    return bounds;
}

Rigidbody* Collider::AttachedRigidbody() const {
    // While registered, the physics' own record decides, and no body there means a static
    // collider. Otherwise the nearest enabled body on the object or above it is the answer.
    if (proxy_) return proxy_->body ? proxy_->body->body : nullptr;
    for (const GameObject* go = &gameObject(); go; go = go->ParentObject()) {
        Rigidbody* rb = go->GetComponent<Rigidbody>();
        if (rb && rb->enabled()) return rb;
    }
    return nullptr;
}

// ---- shapes ----

BoxCollider::BoxCollider(const glm::vec3& size, const glm::vec3& center) : Collider(ColliderShape::Box) {
    size_ = glm::abs(size);
    SetCenterUnchecked(center);
}

void BoxCollider::SetSize(const glm::vec3& size) {
    if (!Finite(size)) {
        world().GetLog().Warning("A box collider size must be finite; it was left unchanged.");
        return;
    }
    if (size.x < 0.0f || size.y < 0.0f || size.z < 0.0f) {
        world().GetLog().Warning("A box collider size cannot be negative; its magnitude was used.");
    }
    size_ = glm::abs(size);
    ShapeChanged();
}

SphereCollider::SphereCollider(float radius, const glm::vec3& center) : Collider(ColliderShape::Sphere) {
    // A non-finite radius becomes the default 0.5 here, not 0 as in SetRadius, and silently, since
    // there is no World to log to yet.
    radius_ = std::isfinite(radius) ? std::abs(radius) : 0.5f;
    SetCenterUnchecked(center);
}

void SphereCollider::SetRadius(float radius) {
    radius_ = CheckedLength(world(), radius, "radius");
    ShapeChanged();
}

CapsuleCollider::CapsuleCollider(float radius, float height, int direction, const glm::vec3& center)
    : Collider(ColliderShape::Capsule) {
    radius_ = std::isfinite(radius) ? std::abs(radius) : 0.5f;
    height_ = std::isfinite(height) ? std::abs(height) : 2.0f;
    direction_ = (direction >= 0 && direction <= 2) ? direction : 1;
    SetCenterUnchecked(center);
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = CheckedLength(world(), radius, "radius");
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = CheckedLength(world(), height, "height");
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    if (direction < 0 || direction > 2) {
        world().GetLog().Warning("A capsule direction is 0 (x), 1 (y) or 2 (z); it was left unchanged.");
        return;
    }
    direction_ = direction;
    ShapeChanged();
}

glm::vec3 CapsuleCollider::LocalHalfExtents() const {
    glm::vec3 half(radius_);
    // The height never falls below the two half spheres: radius 0.5 and height 2 give 1 along the
    // axis, while height 0.6 gives 0.5, a plain sphere.
    half[direction_] = std::max(height_ * 0.5f, radius_);
    return half;
}

}  // namespace platform
