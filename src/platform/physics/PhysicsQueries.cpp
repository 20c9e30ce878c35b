// Rays, casts and overlap tests against the colliders of one World.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/core/World.h"
#include "platform/physics/PhysicsImpl.h"

namespace platform {

using namespace physics_detail;

namespace {


// One NaN or infinite component fails the whole vector, so such input is refused before Bullet
// sees it.
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Decides whether a collider that a callback has looked up counts for the query. layerMask holds
// one bit per layer, and triggers is the answer of HitsTriggers, settled before the query starts.
struct Filter {
    uint32_t layerMask;
    bool triggers;
    bool Accepts(const Collider* collider) const {
        if (!collider) return false;
        if (collider->IsTrigger() && !triggers) return false;
        const int layer = collider->gameObject().GetLayer();
        // The shift is defined for layers 0 to 31. With kDefaultRaycastLayers, layer 2 gives 4 &
        // ~4 = 0 and is refused, while layer 3 gives 8 and passes.
        return (layerMask & (1u << layer)) != 0;
    }
};

// Keeps the nearest accepted hit of a ray. Bullet reports hits in no order of distance, so an
// accepted hit lowers m_closestHitFraction, which starts at 1, the end of the ray, and later hits
// must beat it. The filter group stays at Bullet's default of 1, equal to kBodyGroup, which both
// kBodyMask and kLooseMask let through.
struct ClosestRay : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl& impl;
    Filter filter;
    Collider* best = nullptr;
    btVector3 normal{0, 0, 0};

    ClosestRay(const PhysicsWorld::Impl& impl, Filter filter) : impl(impl), filter(filter) {}

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // For a compound, Bullet passes the child index in m_triangleIndex. Without shape info, -1
        // stands for no child, and ProxyOf has to do without it.
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* collider = impl.ColliderOf(result.m_collisionObject, child);
        // A refused collider must leave the fraction as it was: lowering it would cut the ray
        // short and hide what lies behind. On a tie the first hit stays.
        if (!filter.Accepts(collider) || result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        best = collider;
        normal = normalInWorldSpace ? result.m_hitNormalLocal
                                    : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        return m_closestHitFraction;
    }
};

// Collects the accepted hits along the ray in the order Bullet reports them; RaycastAll sorts them
// afterwards. A body made of several solid parts can appear once for each part crossed.
struct AllRays : btCollisionWorld::RayResultCallback {
    struct Found {
        Collider* collider;
        btScalar fraction;
        btVector3 normal;
    };
    const PhysicsWorld::Impl& impl;
    Filter filter;
    std::vector<Found> found;

    AllRays(const PhysicsWorld::Impl& impl, Filter filter) : impl(impl), filter(filter) {}

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* collider = impl.ColliderOf(result.m_collisionObject, child);
        if (filter.Accepts(collider)) {
            const btVector3 n = normalInWorldSpace ? result.m_hitNormalLocal
                                                   : result.m_collisionObject->getWorldTransform().getBasis() *
                                                         result.m_hitNormalLocal;
            found.push_back(Found{collider, result.m_hitFraction, n});
            m_collisionObject = result.m_collisionObject;
        }
        return m_closestHitFraction;  // keep going to the end of the ray
    }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld::Impl& impl;
    Filter filter;
    Collider* best = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};

    ClosestSweep(const PhysicsWorld::Impl& impl, Filter filter) : impl(impl), filter(filter) {}

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* collider = impl.ColliderOf(result.m_hitCollisionObject, child);
        // A collider already overlapping the start of the sweep is not something it runs into.
        if (!filter.Accepts(collider) || result.m_hitFraction <= 0.0f || result.m_hitFraction >= m_closestHitFraction) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        best = collider;
        normal = normalInWorldSpace
                     ? result.m_hitNormalLocal
                     : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        point = result.m_hitPointLocal;  // Bullet gives this point in world space
        return m_closestHitFraction;
    }
};

// Gathers the colliders touching a query object, each one once. Bullet reports contact points, so
// one collider can come back several times; seen drops the repeats. Proxies are kept rather than
// colliders because InOrder sorts by their order field.
struct Overlaps : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& impl;
    const btCollisionObject* query;
    Filter filter;
    std::vector<ColliderProxy*> found;
    std::unordered_set<ColliderProxy*> seen;

    Overlaps(const PhysicsWorld::Impl& impl, const btCollisionObject* query, Filter filter)
        : impl(impl), query(query), filter(filter) {}

    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* wrap0, int, int index0,
                             const btCollisionObjectWrapper* wrap1, int, int index1) override {
        // The query can be on either side of a reported pair. The index has to come from the same
        // side as the other object, or ProxyOf would look up the wrong part of a compound.
        const bool firstIsQuery = wrap0->getCollisionObject() == query;
        const btCollisionObject* other = firstIsQuery ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
        ColliderProxy* proxy = impl.ProxyOf(other, firstIsQuery ? index1 : index0);
        if (proxy && filter.Accepts(proxy->collider) && seen.insert(proxy).second) found.push_back(proxy);
        return 0;
    }
};

}  // namespace

// How far a query from origin can possibly reach anything: past the farthest corner of the box around
// every collider. Rays without a limit stop there, which keeps Bullet's float arithmetic precise.
float PhysicsWorld::Reach(const glm::vec3& origin, float padding) const {
    btVector3 lo, hi;
    // The farthest of the eight corners of the broadphase box gives the limit. For a box from -1
    // to 1 on each axis and an origin at (0, 0, -10), that corner is sqrt(1 + 1 + 121), about 11.1
    // away, and the result without padding is about 12.1.
    impl_->broadphase.getBroadphaseAabb(lo, hi);
    if (lo.x() > hi.x() || lo.y() > hi.y() || lo.z() > hi.z()) return 0.0f;  // nothing to meet
    float farthest = 0.0f;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
        farthest = std::max(farthest, glm::distance(origin, corner));
    }
    return farthest + padding + 1.0f;
}

bool PhysicsWorld::HitsTriggers(QueryTriggerInteraction triggers) const {
    if (triggers == QueryTriggerInteraction::UseGlobal) return queriesHitTriggers;
    return triggers == QueryTriggerInteraction::Collide;
}

namespace {

// A usable ray: finite start, finite non-zero direction, a distance that is not NaN.
bool CheckRay(World& world, const char* query, const glm::vec3& origin, const glm::vec3& direction, float maxDistance) {
    // The limit applies to the squared length, so directions shorter than about 1e-6 are refused
    // before anyone normalises them.
    if (!Finite(origin) || !Finite(direction) || glm::dot(direction, direction) < 1e-12f) {
        world.GetLog().Warning(std::string(query) + " needs a finite origin and a finite, non-zero direction.");
        return false;
    }
    // Infinity passes, as the caller caps it with Reach. NaN is caught before the final
    // comparison, which would turn it into a false without a warning.
    if (std::isnan(maxDistance)) {
        world.GetLog().Warning(std::string(query) + " was given a distance that is not a number.");
        return false;
    }
    return maxDistance > 0.0f;  // a ray of no length meets nothing
}

RaycastHit MakeHit(Collider* collider, const btVector3& normal, float distance, const glm::vec3& point) {
    RaycastHit hit;
    hit.collider = collider;
    hit.distance = distance;
    hit.point = point;
    const glm::vec3 n = ToGlm(normal);
    const float length = glm::length(n);
    // A zero normal is passed on as it is, since dividing by its length would give NaN.
    hit.normal = length > 0.0f ? n / length : n;
    return hit;
}

}  // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit, float maxDistance,
                           uint32_t layerMask, QueryTriggerInteraction triggers) {
    if (!CheckRay(world_, "Raycast", origin, direction, maxDistance)) return false;
    // Prepare comes before Reach, because it brings Bullet's boxes up to the current poses and
    // Reach measures those boxes.
    Prepare();
    const glm::vec3 dir = glm::normalize(direction);
    const float length = std::min(maxDistance, Reach(origin, 0.0f));
    if (length <= 0.0f) return false;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * length);
    ClosestRay callback(*impl_, Filter{layerMask, HitsTriggers(triggers)});
    impl_->dynamics.rayTest(from, to, callback);
    if (!callback.best) return false;
    // Fractions count along the capped length, not maxDistance: with an unlimited ray capped at
    // 12, a fraction of 0.25 is a distance of 3. On a miss *hit keeps its old contents, and hit
    // may be null.
    const float distance = callback.m_closestHitFraction * length;
    if (hit) *hit = MakeHit(callback.best, callback.normal, distance, origin + dir * distance);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance, uint32_t layerMask,
                                                 QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    if (!CheckRay(world_, "RaycastAll", origin, direction, maxDistance)) return hits;
    Prepare();
    const glm::vec3 dir = glm::normalize(direction);
    const float length = std::min(maxDistance, Reach(origin, 0.0f));
    if (length <= 0.0f) return hits;
    AllRays callback(*impl_, Filter{layerMask, HitsTriggers(triggers)});
    impl_->dynamics.rayTest(ToBt(origin), ToBt(origin + dir * length), callback);
    std::stable_sort(callback.found.begin(), callback.found.end(),
                     [](const auto& x, const auto& y) { return x.fraction < y.fraction; });
    for (const auto& f : callback.found) {
        const float distance = f.fraction * length;
        hits.push_back(MakeHit(f.collider, f.normal, distance, origin + dir * distance));
    }
    return hits;
}

bool PhysicsWorld::Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit* hit, uint32_t layerMask,
                            QueryTriggerInteraction triggers) {
    if (!Finite(start) || !Finite(end)) {
        world_.GetLog().Warning("Linecast needs finite end points.");
        return false;
    }
    const glm::vec3 delta = end - start;
    const float length = glm::length(delta);
    if (length <= 0.0f) return false;  // an empty segment meets nothing
    // Dividing by the length lets short segments through CheckRay: one 1e-7 long has a squared
    // length of 1e-14, below the limit there, but its unit direction passes. From (0, 0, 0) to (3,
    // 4, 0) the direction is (0.6, 0.8, 0) and the distance 5.
    return Raycast(start, delta / length, hit, length, layerMask, triggers);
}

bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit* hit,
                              float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers) {
    if (!CheckRay(world_, "SphereCast", origin, direction, maxDistance)) return false;
    // Written as a negated comparison so that NaN, for which >= is false, is refused along with
    // negative radii.
    if (!(radius >= 0.0f) || !std::isfinite(radius)) {
        world_.GetLog().Warning("SphereCast needs a finite radius of at least 0.");
        return false;
    }
    if (radius == 0.0f) return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
    Prepare();
    const glm::vec3 dir = glm::normalize(direction);
    const float length = std::min(maxDistance, Reach(origin, radius));
    if (length <= 0.0f) return false;
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
    ClosestSweep callback(*impl_, Filter{layerMask, HitsTriggers(triggers)});
    impl_->dynamics.convexSweepTest(&sphere, from, to, callback, 0.0f);
    if (!callback.best) return false;
    // The distance is how far the centre travelled, while the point lies on the surface met: a
    // sphere of radius 0.5 moving toward a wall 5 away reports about 4.5 and a point about 5 away.
    if (hit) *hit = MakeHit(callback.best, callback.normal, callback.m_closestHitFraction * length, ToGlm(callback.point));
    return true;
}

namespace {

// Sorting by registration order makes the result independent of the order in which Bullet happens
// to visit objects. The list is taken by value so that it can be sorted in place.
std::vector<Collider*> InOrder(std::vector<ColliderProxy*> found) {
    std::sort(found.begin(), found.end(), [](const ColliderProxy* x, const ColliderProxy* y) { return x->order < y->order; });
    std::vector<Collider*> colliders;
    colliders.reserve(found.size());
    for (ColliderProxy* p : found) colliders.push_back(p->collider);
    return colliders;
}

}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                                                   QueryTriggerInteraction triggers) {
    if (!Finite(center) || !(radius >= 0.0f) || !std::isfinite(radius)) {
        world_.GetLog().Warning("OverlapSphere needs a finite centre and a finite radius of at least 0.");
        return {};
    }
    Prepare();
    btSphereShape sphere(std::max(radius, 1e-5f));
    // The query object is not added to the world; contactTest borrows it and the sphere, so both
    // must live until it returns.
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    Overlaps callback(*impl_, &query, Filter{layerMask, HitsTriggers(triggers)});
    impl_->dynamics.contactTest(&query, callback);
    return InOrder(std::move(callback.found));
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                                const glm::quat& orientation, uint32_t layerMask,
                                                QueryTriggerInteraction triggers) {
    const glm::vec4 q(orientation.x, orientation.y, orientation.z, orientation.w);
    if (!Finite(center) || !Finite(halfExtents) || !std::isfinite(glm::dot(q, q)) || halfExtents.x < 0.0f ||
        halfExtents.y < 0.0f || halfExtents.z < 0.0f || glm::dot(q, q) < 1e-12f) {
        world_.GetLog().Warning("OverlapBox needs a finite centre, finite half extents of at least 0 and a rotation.");
        return {};
    }
    Prepare();
    const glm::vec3 half = glm::max(halfExtents, glm::vec3(1e-5f));
    btBoxShape box(ToBt(half));
    // The margin is at most half the thinnest half extent, so the box inside it keeps some volume:
    // half extents of (1, 0.02, 1) give 0.01 instead of 0.04.
    box.setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
    btCollisionObject query;
    query.setCollisionShape(&box);
    query.setWorldTransform(ToBt(center, glm::normalize(orientation)));
    Overlaps callback(*impl_, &query, Filter{layerMask, HitsTriggers(triggers)});
    impl_->dynamics.contactTest(&query, callback);
    return InOrder(std::move(callback.found));
}

bool PhysicsWorld::CheckSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                               QueryTriggerInteraction triggers) {
    // Builds the whole overlap list and asks whether it holds anything, so refused input gives
    // false along with OverlapSphere's warning.
    return !OverlapSphere(center, radius, layerMask, triggers).empty();
}

}  // namespace platform
