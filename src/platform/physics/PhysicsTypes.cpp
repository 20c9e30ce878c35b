/*
 * Tests boxes for holding a point or meeting another box, and leads from a hit or a collision to
 * the object, transform or body behind its collider. These look-ups resolve the reference first
 * and give null once the collider is gone.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace platform {

bool Bounds::Contains(const glm::vec3& point) const {
    const glm::vec3 lo = min();
    const glm::vec3 hi = max();
    return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
           point.z <= hi.z;
}

// Shared faces count: boxes spanning 0 to 1 and 1 to 2 on x intersect if y and z overlap too.
bool Bounds::Intersects(const Bounds& other) const {
    const glm::vec3 lo = min(), hi = max(), olo = other.min(), ohi = other.max();
    return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z && hi.z >= olo.z;
}

GameObject* RaycastHit::gameObject() const {
    Collider* c = collider.Get();
    return c ? &c->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
    Collider* c = collider.Get();
    return c ? &c->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.Get();
    return c ? c->AttachedRigidbody() : nullptr;
}

GameObject* Collision::gameObject() const {
    Collider* c = collider.Get();
    return c ? &c->gameObject() : nullptr;
}

Transform* Collision::transform() const {
    Collider* c = collider.Get();
    return c ? &c->transform() : nullptr;
}

}  // namespace platform
