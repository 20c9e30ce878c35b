#pragma once

#include <functional>
#include <optional>
#include <string>

#include "identity/google/GoogleAuthRecords.h"
#include "platform/core/Events.h"

// The device's Google sign-in: the OAuth 2.0 authorization-code flow with PKCE (S256) in the system
// browser, the answer through a deep link, the code exchange, the stored sign-in (reused, refreshed
// when expired), the OpenID Connect user information, revocation on sign-out, and the copy of the
// profile into the cloud store. Static, like the rest of the game's process-wide state: one per World.
// Only the answer to the pending request is taken, once (its state and verifier are used up), and
// every ID token is checked against the provider's key set before it is stored or announced.
class GoogleAuth {
public:
    using SignInCallback =
        std::function<void(bool success, std::optional<std::string> error, std::optional<UserInfo> user)>;
    using TokenContinuation = std::function<void(bool success, std::optional<std::string> error,
                                                 std::optional<::TokenResponse> response)>;

    static constexpr const char* PlayerPrefsKey = "GoogleAuth.SavedAuth";
    static constexpr const char* AccessScope = "openid email profile";
    static constexpr const char* RedirectPath = "oauth2callback";

    // Uses the stored sign-in if there is one, else opens a browser authorization. The callback of the
    // last call hears every later outcome.
    static void SignIn(SignInCallback callback);
    // Refreshes the stored access token, then requests the user information for the last callback.
    static void RefreshToken();
    // Optional revocation, then forgets the token response and the stored sign-in and signs out of the
    // cloud authentication service (keeping its cached credentials).
    static void SignOut(bool revokeAccessToken);
    // Copies the user's e-mail, names, locale and picture into the cloud store.
    static void GetUserInfoCloudSave();

    // Raised with each new token response (code exchange and refresh).
    static platform::EventList<const ::TokenResponse&>& OnTokenResponse();

    static std::optional<::SavedAuth> SavedAuth();
    static void SetSavedAuth(const std::optional<::SavedAuth>& saved);
    static std::optional<::TokenResponse> TokenResponse();
    static void SetTokenResponse(std::optional<::TokenResponse> response);

    // The sign-in settings (resource "Settings"), read once per device.
    static const GoogleAuthSettings& Settings();
    // The client's diagnostics; never handed a token.
    static void Log(const std::string& message);

    // The operating system's deep link with the provider's answer.
    static void OnDeepLinkActivated(const std::string& url);

    // Steps of the flow, public for the operations above and for tests.
    static void Auth();
    static void PerformCodeExchange(const std::string& code);
    static void RequestUserInfo(const std::string& accessToken, SignInCallback callback);
    static void UseSavedToken();
    static void RefreshAccessToken(TokenContinuation continuation);
    static void RevokeAccessToken(const std::string& accessToken);

    // The pending authorization's state (empty when none), for tests and diagnostics.
    static std::string PendingState();
    static std::string RedirectUri();

private:
    static void EnsureInitialized();
    // A refresh whose answer's ID token passes its check continues; one that fails goes to onTokenRefused.
    static void Refresh(TokenContinuation continuation, std::function<void(std::string)> onTokenRefused);
    // Ends a sign-in whose refresh brought a refused ID token: nothing kept, the reason reported.
    static void RefusedRefresh(std::string error);
};
