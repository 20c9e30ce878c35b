#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/PerWorld.h"

// The device's purchase state: supporter tiers owned and the boost uses left. One per device, kept
// across scene loads; a second copy removes its own object.
class IAPsTracker : public platform::Component {
public:
    bool subscriptionBronze = false;  // cloud key "support_project1"
    bool subscriptionSilver = false;  // "support_project2"
    bool subscriptionGold = false;    // "support_project3"
    int32_t boost1amount = 0;         // sword power-up uses, "iap_boost1"
    int32_t boost2amount = 0;         // shield power-up uses, "iap_boost2"

    static platform::PerWorld<platform::Ref<IAPsTracker>> instance;

    void Awake() override;
};
