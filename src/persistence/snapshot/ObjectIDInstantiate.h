#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

// Finds, before its first frame, the active scene object with the run-time instance id `instanceID`
// (the form in which the world snapshot records references).
class ObjectIDInstantiate : public platform::Component {
public:
    int instanceID = 0;
    platform::Ref<platform::GameObject> obj;

    void Start() override;

    // The first active object, in the engine's order, whose instance id is `id`; none otherwise.
    static platform::GameObject* FindByInstanceId(platform::World& world, int id);
};
