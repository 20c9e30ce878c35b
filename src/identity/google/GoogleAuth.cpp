/*
 * Drives a sign-in through to the user information, keeping what must survive between steps in one
 * State per World. Without a stored sign-in, Auth opens the browser, OnDeepLinkActivated matches
 * the answer to the pending state, and PerformCodeExchange trades the code for tokens. Exchange
 * and refresh both hand new tokens to Accept, which stores them before announcing them. A stored
 * sign-in goes through UseSavedToken, which reuses or refreshes it, or falls back to SignOut and
 * then SignIn. Later steps run in HTTP response handlers, when State may already have changed.
 */
#include "identity/google/GoogleAuth.h"

#include "identity/google/GoogleAuthUtils.h"
#include "persistence/CloudKeys.h"
#include "persistence/CloudSave.h"
#include "platform/core/Guid.h"
#include "platform/core/PerWorld.h"
#include "platform/core/World.h"
#include "platform/data/Preferences.h"
#include "platform/data/Resources.h"
#include "platform/http/Http.h"
#include "platform/online/OnlineServices.h"
#include "platform/system/Browser.h"
#include "platform/system/DeepLinks.h"

using namespace platform;

namespace {

constexpr const char* kInitialAuthorizationRequired = "Initial authorization is required.";

// Lives across the trip to the browser: Auth fills in the state and verifier, and the deep link
// handler and the code exchange read them back later.
struct State {
    bool initialized = false;
    EventList<const TokenResponse&> onTokenResponse;
    std::optional<TokenResponse> tokenResponse;
    std::string redirectUri;
    std::string state;
    // The secret half of the PKCE pair. Auth sends only its hash to the browser; the verifier
    // itself goes out with the code exchange.
    std::string codeVerifier;
    // Replaced by each SignIn. Code that needs the callback of one particular attempt has to copy
    // it before starting a request.
    GoogleAuth::SignInCallback callback;
    std::shared_ptr<GoogleAuthSettings> settings;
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

std::string Failure(const HttpResponse& response) { return response.error + ": " + response.body; }

// Stores a new token response everywhere it belongs and announces it.
void Accept(const TokenResponse& response) {
    // Both copies are updated before the event is raised, so a handler that calls TokenResponse()
    // or SavedAuth() already sees the new tokens. Building the SavedAuth also works out the
    // expiry.
    state_->tokenResponse = response;
    GoogleAuth::SetSavedAuth(SavedAuth(GoogleAuth::Settings().ClientIdMobile, response));
    const TokenResponse announced = response;
    state_->onTokenResponse.Raise(announced);
}

}  // namespace

// Runs its body once per State. The flag matters because a second registration would handle each
// deep link twice, and so exchange the same code twice.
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

// A failed load is cached as well, as default settings with an empty client ID and empty
// endpoints, so the resource is not requested again for this State.
const GoogleAuthSettings& GoogleAuth::Settings() {
    State& s = *state_;
    if (!s.settings) {
        s.settings =
            CurrentWorld().GetResources().Load<GoogleAuthSettings>(GoogleAuthSettings::kResourcePath);
        if (!s.settings) s.settings = std::make_shared<GoogleAuthSettings>();  // the load logged why
    }
    return *s.settings;
}

void GoogleAuth::Log(const std::string& message) { CurrentWorld().GetLog().Info("GoogleAuth: " + message); }

// Reads and parses the preference on each call, with no copy in State, so callers see what was
// last written. A missing key and unreadable text both give nullopt.
std::optional<SavedAuth> GoogleAuth::SavedAuth() {
    Preferences& prefs = CurrentWorld().Prefs();
    if (!prefs.HasKey(PlayerPrefsKey)) return std::nullopt;
    return SavedAuth::Parse(prefs.GetString(PlayerPrefsKey));
}

void GoogleAuth::SetSavedAuth(const std::optional<::SavedAuth>& saved) {
    Preferences& prefs = CurrentWorld().Prefs();
    if (saved) {
        prefs.SetString(PlayerPrefsKey, saved->ToJsonText());
    } else {
        prefs.DeleteKey(PlayerPrefsKey);
    }
}

std::optional<TokenResponse> GoogleAuth::TokenResponse() { return state_->tokenResponse; }
void GoogleAuth::SetTokenResponse(std::optional<::TokenResponse> response) {
    state_->tokenResponse = std::move(response);
}
std::string GoogleAuth::PendingState() { return state_->state; }
std::string GoogleAuth::RedirectUri() { return state_->redirectUri; }

void GoogleAuth::SignIn(SignInCallback callback) {
    EnsureInitialized();
    State& s = *state_;
    s.callback = std::move(callback);
    // Set before the branch because UseSavedToken may also end in Auth, which gives up when this
    // is empty.
    s.redirectUri =
        CurrentWorld().GetService<DeepLinks>().RedirectUri(Settings().CustomUriSchemeMobile, RedirectPath);
    if (SavedAuth()) {
        UseSavedToken();
    } else {
        Auth();
    }
}

// Each call makes a new state and verifier, so an answer to an earlier browser page no longer
// matches and is ignored.
void GoogleAuth::Auth() {
    State& s = *state_;
    if (s.redirectUri.empty()) {
        Report(false, "The sign-in answer cannot be received on this device.", std::nullopt);
        return;
    }
    s.state = Guid::NewGuid().ToString();
    s.codeVerifier = GoogleAuthUtils::CreateCodeVerifier();
    const std::string challenge = GoogleAuthUtils::CreateCodeChallenge(s.codeVerifier);
    const GoogleAuthSettings& settings = Settings();
    // The scope contains spaces and the redirect URI contains reserved characters, so both are
    // URL-encoded. The challenge is already base64url and is appended as it is.
    std::string url = settings.AuthorizationEndpoint;
    url.append("?response_type=code&scope=").append(Http::UrlEncode(AccessScope));
    url.append("&redirect_uri=").append(Http::UrlEncode(s.redirectUri));
    url.append("&client_id=").append(settings.ClientIdMobile);
    url.append("&state=").append(s.state);
    url.append("&code_challenge=").append(challenge);
    url.append("&code_challenge_method=S256");
    // The flow pauses here; it resumes in OnDeepLinkActivated when the provider redirects to the
    // redirect URI.
    CurrentWorld().GetService<Browser>().OpenUrl(url);
}

void GoogleAuth::OnDeepLinkActivated(const std::string& url) {
    const auto parameters = GoogleAuthUtils::ParseQueryString(url);
    State& s = *state_;
    if (auto error = parameters.find("error"); error != parameters.end()) {
        if (s.callback) Report(false, error->second, std::nullopt);
        return;
    }
    auto state = parameters.find("state");
    auto code = parameters.find("code");
    // Only the answer to our own pending request counts; anything else is ignored.
    if (state == parameters.end() || code == parameters.end() || s.state.empty() || state->second != s.state)
        return;
    PerformCodeExchange(code->second);
}

// The redirect URI and verifier must be the ones Auth used for this code, since the provider
// compares them with the authorization request. Both come from State, so another Auth before this
// point would replace the verifier.
void GoogleAuth::PerformCodeExchange(const std::string& code) {
    const State& s = *state_;
    const GoogleAuthSettings& settings = Settings();
    HttpRequest request;
    request.method = "POST";
    request.url = settings.TokenEndpoint;
    request.form = {{"code", code},
                    {"redirect_uri", s.redirectUri},
                    {"client_id", settings.ClientIdMobile},
                    {"code_verifier", s.codeVerifier},
                    {"scope", AccessScope},
                    {"grant_type", "authorization_code"}};
    // Captures no callback: the outcome goes to whichever one is in State when the response
    // arrives, so a SignIn made meanwhile receives it.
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
        // Storing comes first, so the tokens are kept even if the user information request fails,
        // and the next SignIn can start from them.
        Accept(*token);
        RequestUserInfo(token->access_token, state_->callback);
    });
}

// Holds its own copy of the callback, so a later SignIn does not redirect this result. It changes
// nothing in State or the preferences; how to recover from a failure is left to the callback. With
// an empty callback the request is still sent and its answer dropped.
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

// Picks one of three ways: a sign-in made for another client ID is discarded, an unexpired one is
// tried directly, and an expired one is refreshed first.
void GoogleAuth::UseSavedToken() {
    const auto saved = SavedAuth();
    if (!saved) {
        CurrentWorld().GetLog().Error(kInitialAuthorizationRequired);
        return;
    }
    // Copied now because the responses arrive later, when another SignIn may have replaced the one
    // in State.
    const SignInCallback callback = state_->callback;
    if (saved->ClientId != Settings().ClientIdMobile) {
        // The order matters here and in the fallbacks below: SignOut deletes the stored entry, and
        // without that SignIn would find it again and come straight back to this method.
        SignOut(false);
        SignIn(callback);
        return;
    }
    if (!saved->IsExpired(static_cast<int64_t>(std::time(nullptr)))) {
        Log("Using saved access token...");
        // The provider may refuse a token that is unexpired by the local clock, so this result is
        // intercepted. Success is passed on; any failure starts a new authorization, and its error
        // text is not reported.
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
    RefreshAccessToken([callback](bool success, std::optional<std::string>, std::optional<::TokenResponse>) {
        if (!success) {
            SignOut(false);
            SignIn(callback);
            return;
        }
        // Accept has stored the renewed tokens before this continuation runs, so reading the entry
        // again gives the new access token, not the one in saved.
        const auto renewed = SavedAuth();
        RequestUserInfo(renewed ? renewed->TokenResponse.access_token : std::string(), callback);
    });
}

void GoogleAuth::RefreshAccessToken(TokenContinuation continuation) {
    const auto saved = SavedAuth();
    if (!saved) {
        CurrentWorld().GetLog().Error(kInitialAuthorizationRequired);
        return;
    }
    // Copied into the response handler because the answer may omit the refresh token, and the
    // stored entry could be gone or changed by then.
    const std::string refreshToken = saved->TokenResponse.refresh_token;
    HttpRequest request;
    request.method = "POST";
    request.url = Settings().TokenEndpoint;
    request.form = {{"client_id", Settings().ClientIdMobile},
                    {"refresh_token", refreshToken},
                    {"grant_type", "refresh_token"}};
    CurrentWorld().GetService<Http>().Send(
        std::move(request), [continuation, refreshToken](const HttpResponse& response) {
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
            // Has to come after the refresh token is filled in: Accept overwrites the stored
            // entry, and an empty value would leave the next refresh with nothing to send.
            Accept(*token);
            if (continuation) continuation(true, std::nullopt, *token);
        });
}

// Refreshes whatever the stored expiry says. The callback is read from State when the response
// arrives, and a failed refresh falls back to a new sign-in with it.
void GoogleAuth::RefreshToken() {
    EnsureInitialized();
    RefreshAccessToken([](bool success, std::optional<std::string>, std::optional<::TokenResponse>) {
        const SignInCallback callback = state_->callback;
        if (success) {
            const auto saved = SavedAuth();
            RequestUserInfo(saved ? saved->TokenResponse.access_token : std::string(), callback);
            return;
        }
        SignOut(false);
        SignIn(callback);
    });
}

void GoogleAuth::SignOut(bool revokeAccessToken) {
    if (revokeAccessToken) {
        // Must run before the key is deleted below, because both this lookup and the check inside
        // RevokeAccessToken need the stored entry.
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
    request.url = Settings().RevocationEndpoint + "?token=" + Http::UrlEncode(accessToken);
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // Sign-out does not wait for this answer; success or failure is only logged, and the local
    // sign-in is forgotten either way.
    CurrentWorld().GetService<Http>().Send(std::move(request), [](const HttpResponse& response) {
        if (response.result == HttpResult::Success) {
            Log("Access token revoked!");
        } else {
            Log(response.error);
        }
    });
}

void GoogleAuth::GetUserInfoCloudSave() {
    const auto saved = SavedAuth();
    if (!saved) return;
    RequestUserInfo(saved->TokenResponse.access_token, [](bool success, std::optional<std::string>,
                                                          std::optional<UserInfo> user) {
        if (!success || !user) return;
        CloudSave* cloud = CloudSave::Instance();
        if (!cloud) {
            CurrentWorld().GetLog().Error("No cloud store client: the profile is not copied.");
            return;
        }
        // Each field is its own entry. A claim the provider left out was parsed as empty text, so
        // it is saved as empty and not skipped.
        cloud->SaveEntry(CloudKeys::Email, user->email);
        cloud->SaveEntry(CloudKeys::FamilyName, user->family_name);
        cloud->SaveEntry(CloudKeys::GivenName, user->given_name);
        cloud->SaveEntry(CloudKeys::Name, user->name);
        cloud->SaveEntry(CloudKeys::Language, user->locale);
        cloud->SaveEntry(CloudKeys::Picture, user->picture);
    });
}
