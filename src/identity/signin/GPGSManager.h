#pragma once

#include <string>

#include "platform/async/Task.h"
#include "platform/core/Component.h"

// Play Games sign-in and link. This build has no Play Games login of its own, so InitGoogle stops at
// the login step; the cloud sign-in and link with a server auth code work when given one.
class GPGSManager : public platform::Component {
public:
    std::string Token;  // the Play Games server auth code for the cloud sign-in

    void Awake() override {}

    platform::Task<void> InitGoogle();
    // No Play Games login exists here: fails, so nothing after it runs.
    platform::Task<void> LoginGooglePlayGames();
    platform::Task<void> SignInWithGooglePlayGamesAsync(std::string authCode);
    platform::Task<void> LinkGoogle(std::string token);
    void SignOut() {}
};
