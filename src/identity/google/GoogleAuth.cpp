/*
 * Signs the player in with Google through the OAuth authorization code flow with PKCE. SignIn
 * opens the provider's page in the browser, the answer comes back as a deep link, and its code is
 * exchanged for tokens that are stored once their ID token has been verified. A saved sign-in
 * avoids the browser: its access token is used directly, or refreshed first when expired. The
 * steps continue in service callbacks and share one State, so results arrive through the sign-in
 * callback and not as return values. SignIn has to run before Auth, because it sets the redirect
 * address that Auth and the deep link handler need.
 */
#include "identity/google/GoogleAuth.h"

#include <functional>
#include <utility>

#include "identity/google/GoogleAuthUtils.h"
#include "persistence/CloudKeys.h"
#include "persistence/CloudSave.h"
#include "platform/core/Guid.h"
#include "platform/core/PerWorld.h"
#include "platform/core/World.h"
#include "platform/data/Preferences.h"
#include "platform/data/Resources.h"
#include "platform/http/Http.h"
#include "platform/online/GoogleIdentityVerifier.h"
#include "platform/online/OnlineServices.h"
#include "platform/system/Browser.h"
#include "platform/system/DeepLinks.h"

using namespace platform;

namespace {

constexpr const char* kInitialAuthorizationRequired = "Initial authorization is required.";
constexpr const char* kNotSetUp =
    "Google sign-in is not set up in this build: it needs the game's own OAuth client id (see the README).";
// These three texts go to the page left open in the browser; the game itself learns the result
// through the sign-in callback.
constexpr const char* kAnswerTaken = "The sign-in answer reached the game. You can close this window and go back to it.";
constexpr const char* kAnswerRefused = "The sign-in was not completed. You can close this window and go back to the game.";
constexpr const char* kAlreadyDone = "This sign-in is already done. You can close this window and go back to the game.";

// There is one callback slot and one pending authorization, so a newer SignIn replaces the
// callback of an earlier one. Settings and verifier are created on first use and then kept.
struct State {
    bool initialized = false;
    EventList<const TokenResponse&> onTokenResponse;
    std::optional<TokenResponse> tokenResponse;
    // Kept after the browser opens because the code exchange must repeat the address sent in the
    // authorization request.
    std::string redirectUri;
    // The pending authorization: both are used once, by the answer that carries this state.
    std::string state;
    std::string codeVerifier;
    std::string handledState;  // of the last answer acted on, to recognise it delivered again
    GoogleAuth::SignInCallback callback;
    std::shared_ptr<GoogleAuthSettings> settings;
    std::shared_ptr<GoogleIdentityVerifier> verifier;
};

PerWorld<State> state_;

World& CurrentWorld() {
    World* world = World::Current();
    if (!world) throw std::logic_error("The Google sign-in needs a running World.");
    return *world;
}

// Reports to the callback in the slot now; a copy, because the callback may sign in again.
void Report(bool success, std::optional<std::string> error, std::optional<UserInfo> user) {
    GoogleAuth::SignInCallback callback = state_->callback;
    if (callback) callback(success, std::move(error), std::move(user));
}

// The body is included because an OAuth provider explains a refused request there.
std::string Failure(const HttpResponse& response) { return response.error + ": " + response.body; }

// Whether a deep link is an answer sent to our redirect address (and not merely a longer path).
bool IsRedirect(const std::string& url, const std::string& redirectUri) {
    // Before SignIn sets the address it is empty, and an empty prefix would match every link,
    // hence the first check.
    if (redirectUri.empty() || url.compare(0, redirectUri.size(), redirectUri) != 0) return false;
    // For the address "abc", the links "abc" and "abc?x=1" match while "abcd" does not. The index
    // is in range because a link that has the prefix and a different size must be longer.
    return url.size() == redirectUri.size() || url[redirectUri.size()] == '?' || url[redirectUri.size()] == '#';
}

// The device's ID-token verifier, on the sign-in settings' client, issuer and key set address.
GoogleIdentityVerifier& Verifier() {
    State& s = *state_;
    // The configuration is read once, at first use; later calls return the same verifier.
    if (!s.verifier) {
        const GoogleAuthSettings& settings = GoogleAuth::Settings();
        GoogleIdentityConfig config;
        config.clientId = settings.ClientIdMobile;
        config.issuer = settings.Issuer;
        config.jwksUri = settings.JwksUri;
        s.verifier = std::make_shared<GoogleIdentityVerifier>(CurrentWorld().GetService<Http>(), config);
    }
    return *s.verifier;
}

// Checks a token response's ID token (signature against the provider's key set, issuer, audience =
// our client id, expiry) and continues with no error when it holds, else with why not.
void CheckIdToken(const TokenResponse& response, std::function<void(std::optional<std::string>)> then) {
    // Here the continuation runs before this function returns, while otherwise the verifier calls
    // it, so callers must not count on either timing.
    if (response.id_token.empty()) {
        then("The provider's answer carries no ID token.");
        return;
    }
    Verifier().VerifyGoogleIdToken(response.id_token,
                                   [then](std::optional<VerifiedIdentity> identity, std::string error) {
                                       // The presence of an identity is the verdict. Its contents
                                       // are not used here, and the error text matters just when
                                       // it is absent.
                                       if (identity) {
                                           then(std::nullopt);
                                       } else {
                                           then("The provider's ID token was refused: " + error);
                                       }
                                   });
}

// Stores a new token response everywhere it belongs and announces it.
void Accept(const TokenResponse& response) {
    state_->tokenResponse = response;
    // The client id is stored beside the tokens so that UseSavedToken can tell when they were
    // issued for a different client.
    GoogleAuth::SetSavedAuth(SavedAuth(GoogleAuth::Settings().ClientIdMobile, response));
    // Listeners get a local copy, so one that calls SetTokenResponse does not change what the next
    // one reads.
    const TokenResponse announced = response;
    state_->onTokenResponse.Raise(announced);
}

}  // namespace

// The flag keeps the deep link handler from being added twice, which would process one answer two
// times.
void GoogleAuth::EnsureInitialized() {
    State& s = *state_;
    if (s.initialized) return;
    s.initialized = true;
    CurrentWorld().GetService<DeepLinks>().Activated().Add(
        [](const std::string& url) { OnDeepLinkActivated(url); });
    s.onTokenResponse.Add([](const ::TokenResponse&) {});
}

EventList<const TokenResponse&>& GoogleAuth::OnTokenResponse() {
    EnsureInitialized();
    return state_->onTokenResponse;
}

const GoogleAuthSettings& GoogleAuth::Settings() {
    State& s = *state_;
    if (!s.settings) {
        s.settings =
            CurrentWorld().GetResources().Load<GoogleAuthSettings>(GoogleAuthSettings::kResourcePath);
        // Default settings are cached as well, so a failed load is not tried again on each call.
        if (!s.settings) s.settings = std::make_shared<GoogleAuthSettings>();  // the load logged why
    }
    return *s.settings;
}

void GoogleAuth::Log(const std::string& message) { CurrentWorld().GetLog().Info("GoogleAuth: " + message); }

// Reads the preferences anew on each call. A value obtained before Accept therefore still holds
// the old tokens and has to be fetched again.
std::optional<SavedAuth> GoogleAuth::SavedAuth() {
    Preferences& prefs = CurrentWorld().Prefs();
    if (!prefs.HasKey(PlayerPrefsKey)) return std::nullopt;
    return SavedAuth::Parse(prefs.GetString(PlayerPrefsKey));
}

// Passing nullopt deletes the key, after which SavedAuth() returns nothing and SignIn goes through
// the browser.
void GoogleAuth::SetSavedAuth(const std::optional<::SavedAuth>& saved) {
    Preferences& prefs = CurrentWorld().Prefs();
    if (saved) {
        prefs.SetString(PlayerPrefsKey, saved->ToJsonText());
    } else {
        prefs.DeleteKey(PlayerPrefsKey);
    }
}

std::optional<TokenResponse> GoogleAuth::TokenResponse() { return state_->tokenResponse; }
// Changes the copy in memory alone; unlike Accept, it neither saves nor announces the response.
void GoogleAuth::SetTokenResponse(std::optional<::TokenResponse> response) {
    state_->tokenResponse = std::move(response);
}
// Empty before the first authorization and again once its answer has been taken.
std::string GoogleAuth::PendingState() { return state_->state; }
std::string GoogleAuth::RedirectUri() { return state_->redirectUri; }

// The callback is stored first because the failures below are reported through the slot. A saved
// sign-in leads to UseSavedToken, and without one Auth opens the browser.
void GoogleAuth::SignIn(SignInCallback callback) {
    EnsureInitialized();
    State& s = *state_;
    s.callback = std::move(callback);
    // The shipped placeholder would only get the provider's error page.
    if (!Settings().ClientIdConfigured()) {
        Report(false, kNotSetUp, std::nullopt);
        return;
    }
    s.redirectUri =
        CurrentWorld().GetService<DeepLinks>().RedirectUri(Settings().CustomUriSchemeMobile, RedirectPath);
    if (SavedAuth()) {
        UseSavedToken();
    } else {
        Auth();
    }
}

// Starts a fresh authorization. It returns once the browser is asked to open, and
// OnDeepLinkActivated continues when the answer arrives.
void GoogleAuth::Auth() {
    State& s = *state_;
    if (s.redirectUri.empty()) {
        Report(false, "The sign-in answer cannot be received on this device.", std::nullopt);
        return;
    }
    // Replacing the state means that the answer to an earlier, unfinished request no longer
    // matches and is ignored.
    s.state = Guid::NewGuid().ToString();
    s.codeVerifier = GoogleAuthUtils::CreateCodeVerifier();
    // Just the hash of the verifier goes into the address. The verifier itself follows in the code
    // exchange, where the provider hashes it and compares.
    const std::string challenge = GoogleAuthUtils::CreateCodeChallenge(s.codeVerifier);
    const GoogleAuthSettings& settings = Settings();
    std::string url = settings.AuthorizationEndpoint;
    // Values are encoded one by one so that reserved characters stay inside their parameter: an
    // '&' becomes %26 instead of starting a new one.
    url.append("?response_type=code&scope=").append(Http::UrlEncode(AccessScope));
    url.append("&redirect_uri=").append(Http::UrlEncode(s.redirectUri));
    url.append("&client_id=").append(Http::UrlEncode(settings.ClientIdMobile));
    url.append("&state=").append(Http::UrlEncode(s.state));
    url.append("&code_challenge=").append(Http::UrlEncode(challenge));
    url.append("&code_challenge_method=S256");
    CurrentWorld().GetService<Browser>().OpenUrl(url);
}

// Handles each activated link, including those that have nothing to do with signing in. The tests
// run from address to state to content, and a link that fails one returns without using up the
// pending request.
void GoogleAuth::OnDeepLinkActivated(const std::string& url) {
    State& s = *state_;
    if (!IsRedirect(url, s.redirectUri)) return;  // not an answer to us
    const auto parameters = GoogleAuthUtils::ParseQueryString(url);
    auto state = parameters.find("state");
    if (state == parameters.end()) return;
    DeepLinks& links = CurrentWorld().GetService<DeepLinks>();
    // The same answer again (a reloaded page): it was acted on once, and that is all.
    if (!s.handledState.empty() && state->second == s.handledState) {
        links.AnswerPage(kAlreadyDone);
        return;
    }
    // Only the answer to our own pending request counts; anything else is ignored, errors included.
    if (s.state.empty() || state->second != s.state) return;
    auto error = parameters.find("error");
    auto code = parameters.find("code");
    if (error == parameters.end() && code == parameters.end()) return;

    // The state is used up before anything is reported. A callback may sign in again at once, and
    // the new state that Auth sets must not be cleared afterwards.
    s.handledState = std::exchange(s.state, {});
    // An error wins when the link carries both parameters. No exchange will follow, so the
    // verifier is discarded too.
    if (error != parameters.end()) {
        s.codeVerifier.clear();
        links.AnswerPage(kAnswerRefused);
        Report(false, error->second, std::nullopt);
        return;
    }
    links.AnswerPage(kAnswerTaken);
    PerformCodeExchange(code->second);
}

// Trades the one-time code for tokens, then chains the ID token check, Accept and the user
// information request. A failure at one of these steps reports to the callback and ends the chain.
void GoogleAuth::PerformCodeExchange(const std::string& code) {
    State& s = *state_;
    const GoogleAuthSettings& settings = Settings();
    HttpRequest request;
    request.method = "POST";
    request.url = settings.TokenEndpoint;
    // The redirect address must equal the one in the authorization request. The verifier is moved
    // out of the state here, so it serves a single exchange.
    request.form = {{"code", code},
                    {"redirect_uri", s.redirectUri},
                    {"client_id", settings.ClientIdMobile},
                    {"code_verifier", std::exchange(s.codeVerifier, {})},
                    {"scope", AccessScope},
                    {"grant_type", "authorization_code"}};
    CurrentWorld().GetService<Http>().Send(std::move(request), [](const HttpResponse& response) {
        if (response.result != HttpResult::Success) {
            Report(false, Failure(response), std::nullopt);
            return;
        }
        auto token = TokenResponse::Parse(response.body);
        if (!token) {
            Report(false, "The provider's token response could not be read.", std::nullopt);
            return;
        }
        // The token is captured by value because the local variable is gone if the verifier
        // answers after this handler has returned.
        CheckIdToken(*token, [token = *token](std::optional<std::string> refused) {
            if (refused) {
                Report(false, std::move(refused), std::nullopt);
                return;
            }
            Accept(token);
            // By now the tokens are stored, so a failed user information request leaves the saved
            // sign-in in place. The callback is read from the slot at this moment, not when the
            // exchange began.
            RequestUserInfo(token.access_token, state_->callback);
        });
    });
}

// Answers the callback it is given and not the one in the slot, which lets UseSavedToken and
// GetUserInfoCloudSave attach their own handling. Failures are passed on without touching the
// saved tokens.
void GoogleAuth::RequestUserInfo(const std::string& accessToken, SignInCallback callback) {
    HttpRequest request;
    request.url = Settings().UserInfoEndpoint;
    request.headers = {{"Authorization", "Bearer " + accessToken}};
    CurrentWorld().GetService<Http>().Send(std::move(request), [callback](const HttpResponse& response) {
        if (!callback) return;
        if (response.result != HttpResult::Success) {
            callback(false, Failure(response), std::nullopt);
            return;
        }
        auto user = UserInfo::Parse(response.body);
        if (!user) {
            callback(false, "The user information could not be read.", std::nullopt);
            return;
        }
        callback(true, std::nullopt, std::move(user));
    });
}

// Takes one of three routes: tokens of another client are dropped, an unexpired access token is
// tried directly, and an expired one is refreshed first.
void GoogleAuth::UseSavedToken() {
    const auto saved = SavedAuth();
    if (!saved) {
        CurrentWorld().GetLog().Error(kInitialAuthorizationRequired);
        return;
    }
    // Copied out of the slot because the handlers below run later and have to answer the caller of
    // this sign-in.
    const SignInCallback callback = state_->callback;
    if (saved->ClientId != Settings().ClientIdMobile) {
        // SignOut deletes the saved entry, so the SignIn that follows takes the Auth route and
        // does not come back here.
        SignOut(false);
        SignIn(callback);
        return;
    }
    // Expiry is judged by the device clock, in seconds since 1970.
    if (!saved->IsExpired(static_cast<int64_t>(std::time(nullptr)))) {
        Log("Using saved access token...");
        // The provider can refuse a token before its expiry time, for instance after it was
        // revoked. Any failure here leads to a new authorization, so the error text is dropped and
        // the new attempt reports its own result.
        RequestUserInfo(saved->TokenResponse.access_token,
                        [callback](bool success, std::optional<std::string>, std::optional<UserInfo> user) {
                            if (success) {
                                if (callback) callback(true, std::nullopt, std::move(user));
                                return;
                            }
                            SignOut(false);
                            SignIn(callback);
                        });
        return;
    }
    Log("Refreshing expired access token...");
    // The two arguments separate the failures: a failed or unreadable response falls back to a new
    // sign-in, while a refused ID token goes to RefusedRefresh.
    Refresh(
        [callback](bool success, std::optional<std::string>, std::optional<::TokenResponse>) {
            if (!success) {
                SignOut(false);
                SignIn(callback);
                return;
            }
            // Read again because Accept has just replaced the stored tokens; the earlier copy
            // still holds the expired one.
            const auto renewed = SavedAuth();
            RequestUserInfo(renewed ? renewed->TokenResponse.access_token : std::string(), callback);
        },
        RefusedRefresh);
}

void GoogleAuth::RefusedRefresh(std::string error) {
    // A provider that answers a refresh with a token we cannot trust is not retried through the browser
    // on its own: the sign-in fails with the reason, and the stored sign-in is gone, so the next press
    // starts a fresh authorization.
    SignOut(false);
    CurrentWorld().GetLog().Error("Google sign-in failed: " + error);
    // Comes after the sign-out, so a callback that signs in again finds nothing saved and reaches
    // Auth. It also follows the log line because it moves the text away.
    Report(false, std::move(error), std::nullopt);
}

// Hands a refused ID token to the continuation like other failures, and so leaves the saved
// sign-in alone, unlike the callers that pass RefusedRefresh.
void GoogleAuth::RefreshAccessToken(TokenContinuation continuation) {
    Refresh(continuation, [continuation](std::string error) {
        if (continuation) continuation(false, std::move(error), std::nullopt);
    });
}

// The continuation may be empty and is tested before use, but onTokenRefused is called without a
// test and must be set.
void GoogleAuth::Refresh(TokenContinuation continuation, std::function<void(std::string)> onTokenRefused) {
    const auto saved = SavedAuth();
    if (!saved) {
        CurrentWorld().GetLog().Error(kInitialAuthorizationRequired);
        return;
    }
    // Copied for the response handler, which puts it into the new response when the provider sends
    // none; otherwise Accept would save an empty refresh token.
    const std::string refreshToken = saved->TokenResponse.refresh_token;
    HttpRequest request;
    request.method = "POST";
    request.url = Settings().TokenEndpoint;
    request.form = {{"client_id", Settings().ClientIdMobile},
                    {"refresh_token", refreshToken},
                    {"grant_type", "refresh_token"}};
    CurrentWorld().GetService<Http>().Send(
        std::move(request), [continuation, onTokenRefused, refreshToken](const HttpResponse& response) {
            if (response.result != HttpResult::Success) {
                if (continuation) continuation(false, Failure(response), std::nullopt);
                return;
            }
            auto token = TokenResponse::Parse(response.body);
            if (!token) {
                if (continuation)
                    continuation(false, "The provider's token response could not be read.", std::nullopt);
                return;
            }
            // The provider sends a new refresh token only sometimes; the one we have stays good.
            if (token->refresh_token.empty()) token->refresh_token = refreshToken;
            CheckIdToken(*token, [continuation, onTokenRefused, token = *token](std::optional<std::string> refused) {
                if (refused) {
                    onTokenRefused(std::move(*refused));
                    return;
                }
                // Accept runs first so that the continuation can read the renewed tokens through
                // SavedAuth().
                Accept(token);
                if (continuation) continuation(true, std::nullopt, token);
            });
        });
}

// Refreshes whether or not the access token has expired, then fetches the user information for the
// callback in the slot when the response arrives.
void GoogleAuth::RefreshToken() {
    EnsureInitialized();
    Refresh(
        [](bool success, std::optional<std::string>, std::optional<::TokenResponse>) {
            const SignInCallback callback = state_->callback;
            if (success) {
                const auto saved = SavedAuth();
                RequestUserInfo(saved ? saved->TokenResponse.access_token : std::string(), callback);
                return;
            }
            SignOut(false);
            SignIn(callback);
        },
        RefusedRefresh);
}

// Revocation goes first because it needs the saved token that is deleted below. The local sign-out
// does not wait for its outcome. The callback slot is left as it is.
void GoogleAuth::SignOut(bool revokeAccessToken) {
    if (revokeAccessToken) {
        if (const auto saved = SavedAuth()) RevokeAccessToken(saved->TokenResponse.access_token);
    }
    state_->tokenResponse.reset();
    CurrentWorld().Prefs().DeleteKey(PlayerPrefsKey);
    CurrentWorld().GetService<OnlineServices>().SignOut(false);
}

void GoogleAuth::RevokeAccessToken(const std::string& accessToken) {
    if (!SavedAuth()) return;
    HttpRequest request;
    request.method = "POST";
    request.url = Settings().RevocationEndpoint;
    // In the body, never in the address, where proxies and server logs would keep it.
    request.form = {{"token", accessToken}};
    // The result is logged and nothing more, since the local sign-out does not depend on it.
    CurrentWorld().GetService<Http>().Send(std::move(request), [](const HttpResponse& response) {
        if (response.result == HttpResult::Success) {
            Log("Access token revoked!");
        } else {
            Log(response.error);
        }
    });
}

// Copies the signed-in player's profile to the cloud store, one entry per field. It uses its own
// callback, so the sign-in callback is not called, and a failed request writes nothing.
void GoogleAuth::GetUserInfoCloudSave() {
    const auto saved = SavedAuth();
    if (!saved) return;
    RequestUserInfo(saved->TokenResponse.access_token, [](bool success, std::optional<std::string>,
                                                          std::optional<UserInfo> user) {
        if (!success || !user) return;
        // Looked up when the answer arrives, not when the request is sent, so the check applies to
        // the moment of writing.
        CloudSave* cloud = CloudSave::Instance();
        if (!cloud) {
            CurrentWorld().GetLog().Error("No cloud store client: the profile is not copied.");
            return;
        }
        cloud->SaveEntry(CloudKeys::Email, user->email);
        cloud->SaveEntry(CloudKeys::FamilyName, user->family_name);
        cloud->SaveEntry(CloudKeys::GivenName, user->given_name);
        cloud->SaveEntry(CloudKeys::Name, user->name);
        cloud->SaveEntry(CloudKeys::Language, user->locale);
        cloud->SaveEntry(CloudKeys::Picture, user->picture);
    });
}
