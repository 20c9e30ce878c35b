#pragma once

#include "platform/async/Task.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class OnlineServices;
class Text;
}  // namespace platform

// The main start-up of the online services: kept across scene loads, it initialises the services and
// hooks the authentication events, and carries the anonymous sign-in of the sign-in screen's button.
class UGSInitialization : public platform::Component {
public:
    // The sign-in screen's status label: where a guest sign-in that the device's saved progress or an
    // unreachable online server keeps from working says why.
    platform::Ref<platform::Text> statusText;

    void Awake() override;
    void OnDestroy() override;

    // Hooks the signed-in, sign-in-failed, signed-out and expired events.
    void SetupEvents();
    // For the anonymous sign-in button: starts the sign-in and returns at once.
    void SignInAnonymously();
    // Signs in anonymously, then shows the connect-social screen. An authentication failure or a
    // failed request ends it silently, so the button can simply be pressed again; but when the saved
    // progress on the device is the cause (damaged, or missing its player), or the online server
    // cannot be reached, the reason is logged once and shown in the status label.
    platform::Task<void> SignInAnonymouslyAsync();

private:
    // Initialises the services (a failure is logged), then hooks the events either way.
    void Init();
    platform::Task<void> InitAsync();
    platform::OnlineServices& Services();
};
