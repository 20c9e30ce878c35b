/*
 * Runs one start-up chain, detached from Awake: the services are initialised, the player is signed
 * in, and then the keys are listed. Each step is awaited before the next begins, so `keys` stays
 * empty until the whole chain has succeeded.
 */
#include "persistence/AuthentificationCloudSave.h"

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/online/OnlineServices.h"

platform::OnlineServices& AuthentificationCloudSave::Services() {
    return world().GetService<platform::OnlineServices>();
}

void AuthentificationCloudSave::Awake() { platform::FireAndForget(StartUp()); }

platform::Task<void> AuthentificationCloudSave::StartUp() {
    co_await Services().InitializeAsync();
    co_await SignInAnonymously();
    keys = co_await Services().ListAllKeysAsync();
}

platform::Task<void> AuthentificationCloudSave::SignInAnonymously() {
    // Owned by the services, not by this component, so it outlives the scene as intended.
    platform::OnlineServices* services = &Services();
    // Added before the sign-in starts, so that this sign-in is logged too.
    services->SignedIn().Add([services] { platform::Debug::Log("Signed in as: " + services->PlayerId()); });
    co_await services->SignInAnonymouslyAsync();
}
