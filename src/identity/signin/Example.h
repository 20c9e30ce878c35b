#pragma once

#include <optional>
#include <string>

#include "identity/google/GoogleAuthRecords.h"
#include "platform/async/Task.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace platform {
class Text;
}

// The sign-in controller of the first scene, kept for the whole run: the Google sign-in and sign-out
// buttons, the greeting, the hand-over of the Google ID token to the cloud authentication service,
// the copy of the Google profile into the cloud store and the account link.
class Example : public platform::Component {
public:
    platform::Ref<platform::Text> Output;
    std::string userName;  // of the last successful Google sign-in
    std::optional<UserInfo> info;

    // The ID token of the last token response of this run; "none" until the first one.
    static const std::string& idToken();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SignIn();
    void SignOut();
    void OnSignIn(bool success, std::optional<std::string> error, std::optional<UserInfo> user);
    void OnTokenResponse(const TokenResponse& response);
    platform::Task<void> SignInWithGoogleAsync(std::string idToken);
    platform::Task<void> LinkWithGoogleAsync(std::string idToken);
    void SaveUserInfoCloud();
    void Navigate(const std::string& url);

private:
    void Show(const std::string& text);
};
