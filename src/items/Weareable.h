#pragma once

#include "platform/core/Component.h"

// An item that fits a wearable-only slot of its type.
class Weareable : public platform::Component {
public:
    enum class WeareableType { tool = 0, backpack = 1 };
    WeareableType type = WeareableType::tool;
};
