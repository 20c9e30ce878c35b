#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

// A seed item's growth data, read by the farm plot.
class Seed : public platform::Component {
public:
    std::vector<platform::Ref<const platform::GameObject>>
        plantGrowSteps;  // growth stage templates, first first
    float waterUsageRate = 0.1f;
    float growSpeed = 0.05f;
};
