#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/PerWorld.h"

namespace platform {
class GameObject;
}

// A pool of copies of one template (the enemies' hit effects): the caller activates the copy it gets
// and deactivates it to give it back. Copies are never destroyed and the pool never shrinks.
class ObjPooler : public platform::Component {
public:
    std::string pooledObject;  // the template that is copied
    int pooledAmount = 10;     // copies made before the first frame
    std::vector<platform::Ref<platform::GameObject>> pooledObjects;

    // The pool created last; a destroyed pool reads as none.
    static platform::PerWorld<platform::Ref<ObjPooler>> instance;

    void Awake() override;
    void Start() override;

    // The first copy, in list order, that is not active in the scene; one more copy when all are in use.
    platform::GameObject* GetPooledObject();

private:
    platform::GameObject* AddCopy();
};
