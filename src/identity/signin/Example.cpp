/*
 * Connects the sign-in screen to the Google flow and then to the online services. A sign-in
 * reports on two paths: the token response event stores the newest ID token for the World, and the
 * callback greets the user and passes an ID token on to the online services. The event
 * subscription lasts from Start to OnDestroy.
 */
#include "identity/signin/Example.h"

#include "identity/google/GoogleAuth.h"
#include "identity/signin/UI_ConnectSocial_Logic.h"
#include "platform/async/Owned.h"
#include "platform/core/GameObject.h"
#include "platform/core/PerWorld.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/online/OnlineServices.h"
#include "platform/system/Browser.h"
#include "platform/ui/Graphic.h"

using namespace platform;

namespace {
// Held per World and not in the component, so that several controllers share the last token. It
// reads "none" until a first token response arrives.
struct IdTokenSlot {
    std::string value = "none";
};
PerWorld<IdTokenSlot> lastIdToken;
}  // namespace

const std::string& Example::idToken() { return lastIdToken->value; }

void Example::Awake() {
    // No check for a second copy: a reloaded first scene brings another controller.
    world().DontDestroyOnLoad(&gameObject());
    RegisterMethod("SignIn", &Example::SignIn);
    RegisterMethod("SignOut", &Example::SignOut);
    RegisterMethod("SaveUserInfoCloud", &Example::SaveUserInfoCloud);
    RegisterMethod("Navigate", std::function<void(std::string)>([this](std::string url) { Navigate(url); }));
}

void Example::Start() {
    // The handler captures a plain this, so the owner given as second argument matters: OnDestroy
    // removes the handler by it, and without that the event would call a destroyed controller.
    GoogleAuth::OnTokenResponse().Add([this](const TokenResponse& response) { OnTokenResponse(response); },
                                      this);
}

void Example::OnDestroy() { GoogleAuth::OnTokenResponse().RemoveOwner(this); }

void Example::SignIn() {
    // One flow per press: with a stored sign-in GoogleAuth reuses it or refreshes it, never both.
    Ref<Example> self(this);
    GoogleAuth::SignIn([self](bool success, std::optional<std::string> error, std::optional<UserInfo> user) {
        // The browser step can outlast this controller. The reference then yields null and the
        // answer is dropped.
        if (Example* controller = self.Get())
            controller->OnSignIn(success, std::move(error), std::move(user));
    });
}

// The text changes as soon as GoogleAuth::SignOut returns; no outcome of the revocation is looked
// at.
void Example::SignOut() {
    GoogleAuth::SignOut(true);
    Show("Not signed in");
}

void Example::OnSignIn(bool success, std::optional<std::string> error, std::optional<UserInfo> user) {
    // Success without a user is treated as a failure, since the name is needed below.
    if (!success || !user) {
        Show(error.value_or("The sign-in failed."));
        return;
    }
    Show("Hello, " + user->name + "!");
    userName = user->name;
    // Must follow the uses of user->name, because the move leaves its strings unspecified.
    info = std::move(user);
    // A reused sign-in brings no token response of its own: its stored ID token is the one of the
    // last response, checked when it came and still valid while the sign-in is.
    std::string token = idToken();
    // The stored token takes precedence. The slot is the fallback and may still hold "none" if no
    // response has come in this World.
    if (const auto saved = GoogleAuth::SavedAuth(); saved && !saved->TokenResponse.id_token.empty()) {
        token = saved->TokenResponse.id_token;
    }
    // Nothing awaits this task, so SignInWithGoogleAsync handles the service's exceptions itself.
    // The token is captured by copy because OnSignIn returns before the task is done.
    FireAndForget(StartAsOwner(*this, [this, token] { return SignInWithGoogleAsync(token); }));
}

// Every response overwrites the slot, so one without an ID token leaves it empty.
void Example::OnTokenResponse(const TokenResponse& response) { lastIdToken->value = response.id_token; }

// Both handlers return early, so the follow-up screen appears only after the online services have
// accepted the token.
Task<void> Example::SignInWithGoogleAsync(std::string token) {
    try {
        co_await world().GetService<OnlineServices>().SignInWithGoogleAsync(std::move(token));
    } catch (const AuthenticationException& e) {
        Debug::LogException(e);
        co_return;
    } catch (const RequestFailedException& e) {
        Debug::LogException(e);
        co_return;
    }
    UI_ConnectSocial_Logic::ShowAfterSignIn(world());
}

Task<void> Example::LinkWithGoogleAsync(std::string token) {
    try {
        co_await world().GetService<OnlineServices>().LinkWithGoogleAsync(std::move(token));
        Debug::Log("Link is successful.");
    } catch (const AuthenticationException& e) {
        // An account that is already linked gets a message telling the user what to do; other
        // authentication errors are logged as exceptions.
        if (e.Error() == OnlineError::AccountAlreadyLinked) {
            Debug::LogError("This user is already linked with another account. Log in instead.");
        } else {
            Debug::LogException(e);
        }
    } catch (const RequestFailedException& e) {
        Debug::LogException(e);
    }
}

void Example::SaveUserInfoCloud() { GoogleAuth::GetUserInfoCloudSave(); }

void Example::Navigate(const std::string& url) { world().GetService<Browser>().OpenUrl(url); }

void Example::Show(const std::string& text) {
    // Without a live Output the text is dropped silently, so the sign-in also works with no label
    // attached.
    if (Text* output = Output.Get()) output->text = text;
}
