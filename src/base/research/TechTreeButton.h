#pragma once

#include <string>

#include "items/Item1.h"
#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

// One research node of the tech tree, standing for one item. Its first child is the cover shown until
// it is researched; queueing it opens its successor for clicks.
class TechTreeButton : public platform::Component, public platform::IPointerClickHandler {
public:
    static constexpr float kDefaultTime = 5.0f;

    platform::Ref<Item1> myItem;
    bool isResearched = false;
    std::string techID;  // myItem's id
    platform::Ref<platform::Image> slot;
    platform::Ref<TechTreeButton> nextToUnlock;
    float timeToUnlock = kDefaultTime;
    float timer = 0.0f;

    void Awake() override;
    void OnPointerClick(platform::PointerEvent& eventData) override;
    // One frame of research; finishes once the time spent exceeds timeToUnlock.
    void Unlock();
    float TimeLeft() const { return timeToUnlock - timer; }

private:
    void HideCover();
    void OpenSuccessor(bool open);
};
