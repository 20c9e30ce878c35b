/*
 * Remembers resource ids in a list and raises an event only when an id is new to it. Awake claims
 * the world's single instance, and a later registry destroys its own object instead of replacing
 * the first.
 */
#include "items/mining/GlobalResourcesMined.h"

#include <algorithm>

#include "items/mining/Resource.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"

platform::PerWorld<platform::Ref<GlobalResourcesMined>> GlobalResourcesMined::_instance;

GlobalResourcesMined* GlobalResourcesMined::Instance() { return _instance.Get().Get(); }

void GlobalResourcesMined::Awake() {
    allResourcesIDs.clear();
    platform::Ref<GlobalResourcesMined>& instance = _instance.Get();
    if (instance && instance.Get() != this) {
        world().Destroy(&gameObject());
        return;
    }
    instance = this;
}

void GlobalResourcesMined::UnlockResourceRobot(const Resource& resource) {
    if (std::find(allResourcesIDs.begin(), allResourcesIDs.end(), resource.id) != allResourcesIDs.end())
        return;
    // Recorded before the event, so a handler already finds the id in the list.
    allResourcesIDs.push_back(resource.id);
    platform::Debug::Log("New resource mined!");
    if (NewResourceMinedEvent.HasSubscribers()) NewResourceMinedEvent.Raise();
}
