/*
 * Hands out inactive copies of a template and makes another when none is free. GetPooledObject
 * does not activate what it returns, so two calls without an activation in between give the same
 * copy.
 */
#include "ui/effects/ObjPooler.h"

#include "platform/core/World.h"

using namespace platform;

PerWorld<Ref<ObjPooler>> ObjPooler::instance;

void ObjPooler::Awake() { instance.Get() = this; }

void ObjPooler::Start() {
    for (int i = 0; i < pooledAmount; ++i) AddCopy();
}

GameObject* ObjPooler::GetPooledObject() {
    for (const auto& copy : pooledObjects) {
        if (GameObject* go = copy.Get(); go && !go->activeInHierarchy()) return go;
    }
    return AddCopy();
}

GameObject* ObjPooler::AddCopy() {
    GameObject* copy = world().Instantiate(pooledObject, transform().GetPosition(), transform().GetRotation(),
                                           &transform());
    if (!copy) return nullptr;  // the template is missing: the registry has logged it
    // Being inactive is what marks a copy as free.
    copy->SetActive(false);
    pooledObjects.emplace_back(copy);
    return copy;
}
