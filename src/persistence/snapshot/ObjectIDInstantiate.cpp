/*
 * Resolves `instanceID` once, at Start, by walking the world's Transforms and comparing the id of
 * each one's GameObject; without a match the search gives nullptr.
 */
#include "persistence/snapshot/ObjectIDInstantiate.h"

#include "platform/core/World.h"

void ObjectIDInstantiate::Start() { obj = FindByInstanceId(world(), instanceID); }

platform::GameObject* ObjectIDInstantiate::FindByInstanceId(platform::World& world, int id) {
    for (platform::Transform* t : world.FindObjectsOfType<platform::Transform>()) {
        if (t->gameObject().GetInstanceID() == id) return &t->gameObject();
    }
    return nullptr;
}
