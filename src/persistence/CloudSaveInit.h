#pragma once

#include <string>

#include "platform/async/Task.h"
#include "platform/core/Component.h"

// A start-up variant that initialises the services for a named environment; a failure is logged as an
// error.
class CloudSaveInit : public platform::Component {
public:
    std::string environment = "production";

    void Start() override;

private:
    platform::Task<void> StartUp();
};
