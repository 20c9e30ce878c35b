#pragma once

#include "platform/async/Task.h"
#include "platform/core/Component.h"

namespace platform {
class OnlineServices;
}

// The main start-up of the online services: kept across scene loads, it initialises the services and
// hooks the authentication events, and carries the anonymous sign-in of the sign-in screen's button.
class UGSInitialization : public platform::Component {
public:
    void Awake() override;
    void OnDestroy() override;

    // Hooks the signed-in, sign-in-failed, signed-out and expired events.
    void SetupEvents();
    // For the anonymous sign-in button: starts the sign-in and returns at once.
    void SignInAnonymously();
    // Signs in anonymously, then shows the connect-social screen. An authentication failure or a
    // failed request ends it silently, so the button can simply be pressed again.
    platform::Task<void> SignInAnonymouslyAsync();

private:
    // Initialises the services (a failure is logged), then hooks the events either way.
    void Init();
    platform::Task<void> InitAsync();
    platform::OnlineServices& Services();
};
