// Sign-in (anonymous with the device credential, or with an outside identity), account links,
// sign-out and the session events.
#include <memory>

#include "platform/core/World.h"
#include "platform/online/DeviceCredential.h"
#include "platform/online/OnlineServices.h"

namespace platform {

// The two callbacks share `sent` because the reply does not carry what was sent: the first fills
// it when the request leaves the queue, the second needs the same credential and environment to
// confirm them.
Task<void> OnlineServices::SignInAnonymouslyAsync() {
    struct Sent {
        DeviceCredential::Loaded credential;
        std::string environment;
    };
    auto sent = std::make_shared<Sent>();
    return SignInWith(
        [this, sent](BackendRequest& request) {
            request.kind = BackendRequest::Kind::SignInAnonymously;
            // The credential file is read or created here, at send time, so a sign-in refused
            // earlier for missing initialisation or an existing session does not touch it.
            sent->credential = DeviceCredential(CredentialPath()).LoadOrCreate(world_.GetLog());
            sent->environment = request.environment;
            request.deviceCredential = sent->credential.secret;
            // Tells the backend whether an unknown credential means a new device or lost data. A
            // credential already accepted in "production" but new to "staging" is known in the
            // first and not in the second.
            request.knownDevice = sent->credential.AcceptedIn(request.environment);
        },
        [this, sent](BackendReply& reply) {
            if (reply.Ok())
                DeviceCredential(CredentialPath())
                    .Confirm(sent->credential, sent->environment, world_.GetLog());
            // Runs before SignInWith builds the exception, so the message rewritten here is the
            // one the caller and the SignInFailed handlers receive.
            if (reply.error == OnlineError::PlayerMissing) SetCredentialAside(reply);
            sent->credential.secret.clear();
        });
}

// Moves the credential out of the way so the next anonymous sign-in creates another one. The new
// message replaces the backend's. When KeepAside returns nothing, the message ends after its first
// sentence and promises no new player.
void OnlineServices::SetCredentialAside(BackendReply& reply) {
    DeviceCredential credential(CredentialPath());
    auto aside = credential.KeepAside(world_.GetLog());
    reply.message =
        "This device's player was not found in the saved progress: the store is empty or missing.";
    if (aside) {
        reply.message += " The device's key was kept aside as " + aside->filename().string() +
                         "; sign in again to start as a new player.";
    }
    if (aside)
        world_.GetLog().Warning("The device credential was set aside as " + aside->filename().string() + ".");
}

Task<void> OnlineServices::SignInWithGoogleAsync(std::string idToken) {
    return SignInWith([token = std::move(idToken)](BackendRequest& request) {
        request.kind = BackendRequest::Kind::SignInWithGoogle;
        request.idToken = token;
    });
}

Task<void> OnlineServices::SignInWithGooglePlayGamesAsync(std::string authCode) {
    return SignInWith([code = std::move(authCode)](BackendRequest& request) {
        request.kind = BackendRequest::Kind::SignInWithPlayGames;
        request.authCode = code;
    });
}

// Common path of the sign-ins. The session checks run when the request is served, not when it is
// issued: of two sign-ins queued together, the second finds `signedIn_` set by the first and fails
// as AlreadySignedIn.
Task<void> OnlineServices::SignInWith(std::function<void(BackendRequest&)> prepare,
                                      std::function<void(BackendReply&)> answered) {
    TaskCompletionSource<void> source;
    Enqueue(
        [this, prepare](const OnlineBackend::Reply& reply) {
            // Comes before the general check because a damaged store also leaves `initialized_`
            // false, and the caller should learn of the damage rather than be told to initialise.
            if (!initialized_ && storageFailure_) {
                reply(*storageFailure_);
                return;
            }
            if (!initialized_) {
                reply(BackendReply::Failure(OnlineError::NotInitialized,
                                            "The online services are not initialised."));
                return;
            }
            if (signedIn_) {
                reply(
                    BackendReply::Failure(OnlineError::AlreadySignedIn, "The player is already signed in."));
                return;
            }
            BackendRequest request;
            request.environment = environment_;
            try {
                prepare(request);
            } catch (const OnlineServicesException& e) {
                reply(BackendReply::Failure(e.Error(), e.what()));
                return;
            }
            backend_->Send(std::move(request), reply);
        },
        [this, source, answered](BackendReply reply) mutable {
            if (answered) answered(reply);
            // A success without a player id would leave a session that no cloud request could
            // name, so it is turned into a failure before any state changes.
            if (reply.Ok() && reply.playerId.empty()) {
                reply =
                    BackendReply::Failure(OnlineError::Unavailable, "The sign-in answer carried no player.");
            }
            if (!reply.Ok()) {
                auto error = MakeOnlineException(reply.error, reply.message);
                try {
                    // Rethrowing is how the typed exception is got out of the exception_ptr for
                    // the event. Catching by reference keeps its real class, so handlers can still
                    // tell an AuthenticationException apart.
                    std::rethrow_exception(error);
                } catch (const OnlineServicesException& e) {
                    signInFailedEvent_.Raise(e);
                }
                source.SetException(error);
                return;
            }
            // The session state is complete before the event is raised, so handlers can read
            // PlayerId(). Forgetting the expired player ends the routing of saves to them.
            signedIn_ = true;
            playerId_ = reply.playerId;
            expiredPlayerId_.clear();
            signedInEvent_.Raise();
            source.SetResult();
        });
    return source.GetTask();
}

Task<void> OnlineServices::LinkWithGoogleAsync(std::string idToken) {
    BackendRequest request;
    request.kind = BackendRequest::Kind::LinkWithGoogle;
    request.idToken = std::move(idToken);
    return LinkWith(std::move(request));
}

Task<void> OnlineServices::LinkWithGooglePlayGamesAsync(std::string authCode) {
    BackendRequest request;
    request.kind = BackendRequest::Kind::LinkWithPlayGames;
    request.authCode = std::move(authCode);
    return LinkWith(std::move(request));
}

// SendCloud adds the environment and player when the link is served, so a link issued right after
// a sign-in uses the player which that sign-in produced.
Task<void> OnlineServices::LinkWith(BackendRequest request) {
    TaskCompletionSource<void> source;
    Enqueue([this, request](const OnlineBackend::Reply& reply) { SendCloud(request, reply); },
            [this, source](BackendReply reply) mutable {
                NoteExpiry(reply);
                if (!reply.Ok()) {
                    source.SetException(MakeOnlineException(reply.error, reply.message));
                } else {
                    source.SetResult();
                }
            });
    return source.GetTask();
}

// Works outside the queue, so operations still waiting are judged against the ended session when
// served. The credential and the expired player are dropped even when nobody is signed in; the
// backend call and the event need a live session.
void OnlineServices::SignOut(bool clearCredentials) {
    if (clearCredentials) DeviceCredential(CredentialPath()).Remove(world_.GetLog());
    expiredPlayerId_.clear();
    if (!signedIn_) return;
    // Must come before `playerId_` is cleared, since the backend is told which player left.
    if (backend_) backend_->SignedOut(playerId_);
    signedIn_ = false;
    playerId_.clear();
    signedOutEvent_.Raise();
}

}  // namespace platform
