#pragma once

#include <string>
#include <vector>

#include "platform/async/Task.h"
#include "platform/core/Component.h"

namespace platform {
class OnlineServices;
}

// A start-up variant: initialises the services, signs in anonymously at once and lists the player's
// cloud keys.
class AuthentificationCloudSave : public platform::Component {
public:
    void Awake() override;

    // Hooks a signed-in handler that logs the player id (kept for the rest of the run, so every later
    // sign-in logs it again), then signs in anonymously.
    platform::Task<void> SignInAnonymously();

    // The keys listed at start-up, or none.
    const std::vector<std::string>& Keys() const { return keys; }

private:
    platform::Task<void> StartUp();
    platform::OnlineServices& Services();

    std::vector<std::string> keys;
};
