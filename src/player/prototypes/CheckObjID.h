#pragma once

#include "platform/core/Component.h"

// Logs the identity number of its object, to tell copies of a camera apart while debugging.
class CheckObjID : public platform::Component {
public:
    void Start() override;
};
