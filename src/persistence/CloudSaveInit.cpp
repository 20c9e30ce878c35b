/*
 * Initialises the online services at Start for the environment named in `environment`, as detached
 * work that Start does not wait for.
 */
#include "persistence/CloudSaveInit.h"

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/online/OnlineServices.h"

void CloudSaveInit::Start() { platform::FireAndForget(StartUp()); }

platform::Task<void> CloudSaveInit::StartUp() {
    platform::InitializationOptions options;
    options.environmentName = environment;
    // Start does not await this task, so a failure has to be handled here.
    try {
        co_await world().GetService<platform::OnlineServices>().InitializeAsync(options);
    } catch (const std::exception& e) {
        platform::Debug::LogError(e.what());
    }
}
