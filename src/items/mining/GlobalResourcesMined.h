#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/PerWorld.h"

class Resource;

// The scene's registry of the resource kinds mined so far. The first ejection of a kind raises
// NewResourceMinedEvent, which the companion robot and the quest giver hear.
class GlobalResourcesMined : public platform::Component {
public:
    using NewResourceMinedEventHandler = std::function<void()>;
    inline static const platform::StaticEvent<> NewResourceMinedEvent;

    std::vector<std::string> allResourcesIDs;  // in first-mined order

    // The scene's registry, or nullptr when it has none.
    static GlobalResourcesMined* Instance();

    void Awake() override;
    // Records the resource's kind; the first time, logs it and raises the event.
    void UnlockResourceRobot(const Resource& resource);

private:
    static platform::PerWorld<platform::Ref<GlobalResourcesMined>> _instance;
};
