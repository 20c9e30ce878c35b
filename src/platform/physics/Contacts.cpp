// Contact tracking: which collider pairs touch after each physics step, and the enter, stay and exit
// callbacks that follow from comparing with the step before.

#include <unordered_map>
#include <unordered_set>

#include "platform/core/World.h"
#include "platform/physics/PhysicsImpl.h"

namespace platform {

using namespace physics_detail;

namespace {

// Solid contacts count while the surfaces are within this distance (resting bodies hover around 0);
// triggers need a real overlap.
constexpr float kSolidTouch = 0.01f;
constexpr float kTriggerTouch = 0.0f;

enum ContactKind { kEnter, kStay, kExit };

// Puts the lower id in the upper 32 bits: ids 3 and 7 give 0x0000000300000007. The casts through
// uint32_t keep a negative id from spreading its sign bits into the other half. Callers must order
// the ids first, or one pair would have two keys.
uint64_t PairKey(int lowId, int highId) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(lowId)) << 32) | static_cast<uint32_t>(highId);
}

// A collider without a body and one on a kinematic body both count as not dynamic.
bool IsDynamic(const ColliderProxy& proxy) { return proxy.body && !proxy.body->body->IsKinematic(); }

glm::vec3 VelocityOf(const Collider& collider) {
    Rigidbody* body = collider.AttachedRigidbody();
    return body ? body->GetVelocity() : glm::vec3(0.0f);
}

// Describes the pair as one side sees it. Both colliders must still exist, since they are used
// without a null test; DeliverPair checks that first. For an exit the points are those of the last
// step in which the pair touched, while the velocities are read now.
Collision MakeCollision(const ContactPair& pair, bool forA) {
    Collider* self = forA ? pair.a.Get() : pair.b.Get();
    Collider* other = forA ? pair.b.Get() : pair.a.Get();
    Collision collision;
    collision.collider = other;
    collision.rigidbody = other->AttachedRigidbody();
    collision.relativeVelocity = VelocityOf(*self) - VelocityOf(*other);
    for (const auto& p : pair.points) {
        ContactPoint contact;
        contact.point = p.point;
        // normalOnB points from b toward a, so after the flip for b the normal points from the
        // other collider toward this one on either side.
        contact.normal = forA ? p.normalOnB : -p.normalOnB;
        contact.separation = p.distance;
        contact.thisCollider = self;
        contact.otherCollider = other;
        // Sums over the points: two with normal (0, 1, 0) and impulses 3 and 2 give (0, 5, 0).
        collision.impulse += contact.normal * p.impulse;
        collision.contacts.push_back(contact);
    }
    return collision;
}

}  // namespace

// Walks Bullet's manifolds and merges their points into one ContactPair for each two colliders,
// then replaces the stored pairs and reports the differences. Trigger pairs carry no points.
void PhysicsWorld::GatherContacts() {
    std::vector<ContactPair> current;
    std::unordered_map<uint64_t, size_t> index;
    const int manifolds = impl_->dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = impl_->dispatcher.getManifoldByIndexInternal(i);
        const int count = manifold->getNumContacts();
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& point = manifold->getContactPoint(k);
            // Looked up for each point, not once per manifold: a body's compound can hold several
            // colliders, and the index tells which one was touched.
            ColliderProxy* p0 = impl_->ProxyOf(manifold->getBody0(), point.m_index0);
            ColliderProxy* p1 = impl_->ProxyOf(manifold->getBody1(), point.m_index1);
            if (!p0 || !p1 || p0 == p1) continue;
            // Colliders of one body never touch each other.
            if (p0->body && p0->body == p1->body) continue;
            const bool trigger = p0->collider->IsTrigger() || p1->collider->IsTrigger();
            // The distance is negative when the surfaces overlap. A gap of 0.005 still counts for
            // two solids but not for a trigger.
            if (point.getDistance() > (trigger ? kTriggerTouch : kSolidTouch)) continue;
            // Solid contacts are reported only where the simulation moves one side.
            if (!trigger && !IsDynamic(*p0) && !IsDynamic(*p1)) continue;

            // Bullet may list the two bodies in either order; sorting by instance id gives the
            // pair the same key in each step.
            const bool swap = p0->collider->GetInstanceID() > p1->collider->GetInstanceID();
            Collider* a = swap ? p1->collider : p0->collider;
            Collider* b = swap ? p0->collider : p1->collider;
            const uint64_t key = PairKey(a->GetInstanceID(), b->GetInstanceID());
            // The map holds positions in current, not pointers, because push_back may move the
            // elements.
            auto [it, added] = index.emplace(key, current.size());
            if (added) {
                ContactPair pair;
                pair.key = key;
                pair.a = a;
                pair.b = b;
                pair.registrationA = a->registration_;
                pair.registrationB = b->registration_;
                pair.trigger = trigger;
                current.push_back(std::move(pair));
            }
            if (!trigger) {
                // Bullet's normal points from body 1 toward body 0.
                const glm::vec3 normal = ToGlm(point.m_normalWorldOnB);
                const glm::vec3 where = (ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB())) * 0.5f;
                // The normal is stored as pointing from b toward a, so it turns around when the
                // sides were swapped.
                current[it->second].points.push_back(
                    ContactPair::Point{where, swap ? -normal : normal, point.getDistance(), point.getAppliedImpulse()});
            }
        }
    }
    std::vector<ContactPair> previous = std::move(impl_->pairs);
    // Stored before any callback runs, and as a copy: a callback may lead to DropContacts, which
    // erases from impl_->pairs, while the delivery loops go over the two local lists.
    impl_->pairs = current;
    DeliverContacts(current, previous);
}

void PhysicsWorld::DeliverContacts(const std::vector<ContactPair>& current, const std::vector<ContactPair>& previous) {
    std::unordered_map<uint64_t, const ContactPair*> before;
    for (const auto& pair : previous) before.emplace(pair.key, &pair);
    // A pair goes on only as the same kind of contact between the same registrations; anything else
    // is a new contact, and the old one ends.
    std::unordered_set<uint64_t> continued;
    for (const auto& pair : current) {
        auto it = before.find(pair.key);
        const bool continuing = it != before.end() && it->second->registrationA == pair.registrationA &&
                                it->second->registrationB == pair.registrationB &&
                                it->second->trigger == pair.trigger;
        if (continuing) continued.insert(pair.key);
    }
    // Exits go out before stays and enters, so a pair whose trigger flag changed ends as the old
    // kind before it begins as the new one.
    for (const auto& pair : previous) {
        if (!continued.count(pair.key)) DeliverPair(pair, kExit);
    }
    for (const auto& pair : current) DeliverPair(pair, continued.count(pair.key) ? kStay : kEnter);
}

// The registration numbers catch a collider that was disabled and enabled again since the pair was
// recorded: it exists and has a proxy, but this contact belongs to its earlier registration.
bool PhysicsWorld::PairValid(const ContactPair& pair) const {
    const Collider* a = pair.a.Get();
    const Collider* b = pair.b.Get();
    return a && b && a->proxy_ && b->proxy_ && a->registration_ == pair.registrationA &&
           b->registration_ == pair.registrationB;
}

void PhysicsWorld::DeliverPair(const ContactPair& pair, int kind) {
    // Each side's callbacks go to the components on the collider's object and on its body's object.
    auto notify = [&](bool sideA, auto&& call) {
        if (!PairValid(pair)) return;
        Collider& self = sideA ? *pair.a.Get() : *pair.b.Get();
        // The targets are collected as Refs before the first call, because callbacks may add or
        // destroy components while the loop runs.
        std::vector<Ref<Component>> targets;
        for (Component* c : self.gameObject().GetComponents<Component>()) targets.emplace_back(c);
        // A body on the collider's own object is left out here, or its components would be told
        // twice.
        if (Rigidbody* body = self.AttachedRigidbody(); body && &body->gameObject() != &self.gameObject()) {
            for (Component* c : body->gameObject().GetComponents<Component>()) targets.emplace_back(c);
        }
        for (auto& ref : targets) {
            Component* c = ref.Get();
            if (!c || !c->isActiveAndEnabled()) continue;
            // Checked again before each call, since the callback before it may have disabled or
            // destroyed either collider; the remaining targets are then skipped.
            if (!PairValid(pair)) return;
            Collider& other = sideA ? *pair.b.Get() : *pair.a.Get();
            world_.RunAs(c, [&] { call(*c, other); });
        }
    };
    if (pair.trigger) {
        for (bool sideA : {true, false}) {
            notify(sideA, [kind](Component& c, Collider& other) {
                if (kind == kEnter) c.OnTriggerEnter(other);
                else if (kind == kStay) c.OnTriggerStay(other);
                else c.OnTriggerExit(other);
            });
        }
        return;
    }
    for (bool sideA : {true, false}) {
        // MakeCollision needs both colliders, and the callbacks of side a may have ended the pair
        // before side b has its turn.
        if (!PairValid(pair)) return;
        const Collision collision = MakeCollision(pair, sideA);
        notify(sideA, [kind, &collision](Component& c, Collider&) {
            if (kind == kEnter) c.OnCollisionEnter(collision);
            else if (kind == kStay) c.OnCollisionStay(collision);
            else c.OnCollisionExit(collision);
        });
    }
}

// Forgets the collider's pairs without sending exits. If it touches the same collider again in a
// later step, that is a new enter.
void PhysicsWorld::DropContacts(const Collider& collider) {
    const int id = collider.GetInstanceID();
    auto& pairs = impl_->pairs;
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                               [id](const ContactPair& p) {
                                   // Takes the two ids back out of the key, upper half first, as
                                   // PairKey packed them.
                                   return static_cast<int>(p.key >> 32) == id ||
                                          static_cast<int>(p.key & 0xFFFFFFFFu) == id;
                               }),
                pairs.end());
}

}  // namespace platform
