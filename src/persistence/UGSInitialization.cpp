#include "persistence/UGSInitialization.h"

#include <optional>

#include "identity/signin/UI_ConnectSocial_Logic.h"
#include "platform/async/Owned.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/online/OnlineServices.h"
#include "platform/ui/Graphic.h"

platform::OnlineServices& UGSInitialization::Services() {
    return world().GetService<platform::OnlineServices>();
}

void UGSInitialization::Awake() {
    // No check for an earlier copy: a reloaded first scene brings a second one, which starts up too.
    world().DontDestroyOnLoad(&gameObject());
    RegisterMethod("SignInAnonymously", &UGSInitialization::SignInAnonymously);
    Init();
}

void UGSInitialization::OnDestroy() {
    platform::OnlineServices& services = Services();
    services.SignedIn().RemoveOwner(this);
    services.SignInFailed().RemoveOwner(this);
    services.SignedOut().RemoveOwner(this);
    services.Expired().RemoveOwner(this);
}

void UGSInitialization::Init() { platform::FireAndForget(InitAsync()); }

platform::Task<void> UGSInitialization::InitAsync() {
    try {
        co_await Services().InitializeAsync();
    } catch (const std::exception& e) {
        platform::Debug::LogException(e);
    }
    SetupEvents();
}

void UGSInitialization::SetupEvents() {
    // Deliberately empty: the game does not react to these events; while nobody is signed in, later
    // cloud calls simply fail.
    platform::OnlineServices& services = Services();
    services.SignedIn().Add([] {}, this);
    services.SignInFailed().Add([](const platform::OnlineServicesException&) {}, this);
    services.SignedOut().Add([] {}, this);
    services.Expired().Add([] {}, this);
}

void UGSInitialization::SignInAnonymously() {
    // Run as this component's own work: the step after the sign-in must not run on a destroyed copy.
    platform::FireAndForget(platform::StartAsOwner(*this, [this] { return SignInAnonymouslyAsync(); }));
}

namespace {
// The failures the player must be told of: pressing again cannot help while the saved progress is the
// cause, and an online server that cannot be reached looks like a button that does nothing.
std::optional<std::string> ShownReason(const platform::OnlineServicesException& e) {
    switch (e.Error()) {
        case platform::OnlineError::StorageDamaged:
        case platform::OnlineError::PlayerMissing:
            return std::string(e.what());
        case platform::OnlineError::Unreachable:
            return std::string(e.what()) + " Check the connection and press again.";
        default:
            return std::nullopt;
    }
}
}  // namespace

platform::Task<void> UGSInitialization::SignInAnonymouslyAsync() {
    try {
        co_await Services().SignInAnonymouslyAsync();
        if (platform::Text* label = statusText.Get()) label->text.clear();
        UI_ConnectSocial_Logic::ShowAfterSignIn(world());
    } catch (const platform::OnlineServicesException& e) {
        const auto reason = ShownReason(e);
        if (!reason) co_return;
        platform::Debug::LogError(std::string("Guest sign-in failed: ") + e.what());
        if (platform::Text* label = statusText.Get()) label->text = *reason;
    }
}
