/*
 * Gives the physics tests a small scene builder and a recorder of contact callbacks. Box and
 * Ground make colliders without a body, which stand still as level geometry does, while Ball adds
 * a Rigidbody as well. A test attaches a ContactLog to an object, steps the World and reads the
 * recorded lists.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/physics/Physics.h"
#include "support/WorldFixture.h"

namespace physics_test {

// A World stepped in whole physics steps, with helpers that place colliders and bodies.
class PhysicsFixture : public test_support::WorldFixture {
protected:
    // One Step then equals one physics step, so tests can count callbacks per step and turn steps
    // into seconds.
    PhysicsFixture() { dt = 0.02f; }

    platform::PhysicsWorld& physics() { return world.GetService<platform::PhysicsWorld>(); }

    // The size is the full edge length: height 1 at y = -0.5 gives a top at 0. Callers add a
    // Rigidbody to make the box move.
    platform::GameObject* Box(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                              bool trigger = false, int layer = 0) {
        platform::GameObject* go = world.CreateGameObject(name);
        go->SetLayer(layer);
        go->transform().SetPosition(position);
        go->AddComponent<platform::BoxCollider>(size)->SetIsTrigger(trigger);
        return go;
    }

    platform::GameObject* Ball(const std::string& name, const glm::vec3& position, float radius,
                               bool gravity = true) {
        platform::GameObject* go = world.CreateGameObject(name);
        go->transform().SetPosition(position);
        go->AddComponent<platform::SphereCollider>(radius);
        go->AddComponent<platform::Rigidbody>()->SetUseGravity(gravity);
        return go;
    }

    // A flat static floor whose top is at y = 0.
    platform::GameObject* Ground(int layer = 0) { return Box("Ground", {0, -0.5f, 0}, {40, 1, 40}, false, layer); }
};

// Writes every contact callback it gets as "Kind:other", in order.
class ContactLog : public platform::Component {
public:
    void OnTriggerEnter(platform::Collider& other) override { Note("TriggerEnter", other); }
    void OnTriggerStay(platform::Collider& other) override { Note("TriggerStay", other); }
    void OnTriggerExit(platform::Collider& other) override { Note("TriggerExit", other); }
    void OnCollisionEnter(const platform::Collision& c) override { NoteCollision("CollisionEnter", c); }
    void OnCollisionStay(const platform::Collision& c) override { NoteCollision("CollisionStay", c); }
    void OnCollisionExit(const platform::Collision& c) override { NoteCollision("CollisionExit", c); }

    // Compares whole entries, so objects that share a name are counted together.
    int Count(const std::string& entry) const {
        int n = 0;
        for (const auto& e : entries) n += (e == entry);
        return n;
    }

    std::vector<std::string> entries;
    // Filled by the three collision callbacks and not by triggers, so its indexes do not match
    // those of entries. Clearing one list leaves the other as it is.
    std::vector<platform::Collision> collisions;

private:
    void Note(const char* kind, platform::Collider& other) {
        entries.push_back(std::string(kind) + ":" + other.gameObject().GetName());
    }
    void NoteCollision(const char* kind, const platform::Collision& c) {
        entries.push_back(std::string(kind) + ":" + (c.gameObject() ? c.gameObject()->GetName() : "?"));
        // The copy lets a test read the contacts after the callback has returned.
        collisions.push_back(c);
    }
};

}  // namespace physics_test
