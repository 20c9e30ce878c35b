/*
 * Runs Play Games sign-in as a chain of awaited steps: service initialization, login, then the
 * cloud sign-in with the stored code. A step that throws ends the chain.
 */
#include "identity/signin/GPGSManager.h"

#include <stdexcept>

#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/online/OnlineServices.h"

using namespace platform;

Task<void> GPGSManager::InitGoogle() {
    OnlineServices& services = world().GetService<OnlineServices>();
    co_await services.InitializeAsync();
    co_await LoginGooglePlayGames();
    co_await SignInWithGooglePlayGamesAsync(Token);
}

Task<void> GPGSManager::LoginGooglePlayGames() {
    // The error travels inside the returned task, so it surfaces in InitGoogle at the co_await and
    // the cloud sign-in after it is not reached.
    return FromException<void>(std::logic_error("There is no Play Games login in this build."));
}

Task<void> GPGSManager::SignInWithGooglePlayGamesAsync(std::string authCode) {
    OnlineServices& services = world().GetService<OnlineServices>();
    try {
        co_await services.SignInWithGooglePlayGamesAsync(std::move(authCode));
        Debug::Log("PlayerID: " + services.PlayerId());
        Debug::Log("SignIn is successful.");
    } catch (const AuthenticationException& e) {
        Debug::LogException(e);
    } catch (const RequestFailedException& e) {
        Debug::LogException(e);
    }
}

Task<void> GPGSManager::LinkGoogle(std::string token) {
    try {
        co_await world().GetService<OnlineServices>().LinkWithGooglePlayGamesAsync(std::move(token));
    } catch (const std::exception& e) {
        Debug::LogException(e);
    }
}
