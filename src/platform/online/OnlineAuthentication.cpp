// Sign-in (anonymous with the device credential, or with an outside identity), account links,
// sign-out and the session events.
#include <system_error>

#include "platform/core/World.h"
#include "platform/data/Files.h"
#include "platform/online/DeviceSecrets.h"
#include "platform/online/OnlineServices.h"

namespace platform {

namespace {
constexpr size_t kCredentialBytes = 32;
// Two hex digits per byte, so 64 characters for 32 bytes. Changing the byte count also makes
// LoadOrCreateCredential refuse the files already stored on devices.
constexpr size_t kCredentialHexLength = kCredentialBytes * 2;
}  // namespace

std::filesystem::path OnlineServices::CredentialPath() const {
    return world_.PersistentDataPath() / kCredentialFile;
}

// The credential is a secret: neither it nor the file's content is ever written to the log.
std::string OnlineServices::LoadOrCreateCredential() {
    const auto path = CredentialPath();
    std::error_code error;
    if (Files::Exists(path)) {
        auto text = Files::ReadAllText(path, &error);
        // A file that exists but cannot be read is an error, not a missing file; going on to
        // create a new credential would overwrite the one it holds.
        if (!text) {
            const std::string message = "The device credential could not be read: " + error.message();
            world_.GetLog().Error(message);
            throw RequestFailedException(OnlineError::Unavailable, message);
        }
        // The match is exact: even a line break added after the 64 digits makes the file count as
        // damaged.
        if (!DeviceSecrets::IsHex(*text, kCredentialHexLength)) {
            // Left as it is: replacing it would silently cut the device off from its player.
            const std::string message =
                "The device credential file is damaged; anonymous sign-in is refused until it is repaired or "
                "cleared.";
            world_.GetLog().Error(message);
            throw AuthenticationException(OnlineError::InvalidCredential, message);
        }
        return *text;
    }
    // Reached only when there is no file. The new credential is returned only after it was
    // written, with mode 0600 so that just the owning user may read or write it.
    std::string credential = DeviceSecrets::RandomHex(kCredentialBytes);
    // Kept before the account exists, so a crash in between cannot leave an account nobody can reach.
    if (!Files::WriteFileAtomic(path, credential, 0600, &error)) {
        const std::string message = "The device credential could not be stored: " + error.message();
        world_.GetLog().Error(message);
        throw RequestFailedException(OnlineError::Unavailable, message);
    }
    return credential;
}

Task<void> OnlineServices::SignInAnonymouslyAsync() {
    // The credential is loaded inside the prepare step, which SignInWith runs after its state
    // checks, so a refused sign-in neither reads nor creates the file.
    return SignInWith([this](BackendRequest& request) {
        request.kind = BackendRequest::Kind::SignInAnonymously;
        request.deviceCredential = LoadOrCreateCredential();
    });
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

// The shared path of the three sign-ins: `prepare` fills in the kind of request and its proof, the
// first step given to Enqueue checks and sends, and the second turns the reply into session state,
// events and the task's result.
Task<void> OnlineServices::SignInWith(std::function<void(BackendRequest&)> prepare) {
    TaskCompletionSource<void> source;
    Enqueue(
        [this, prepare](const OnlineBackend::Reply& reply) {
            // Tested inside the queued step and not when the method is called, so the state that
            // counts is the one at the time the step runs.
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
                // An exception from `prepare`, such as one about the device credential, becomes a
                // failed reply, so it reaches the caller in the same form as a refusal by the
                // backend.
                reply(BackendReply::Failure(e.Error(), e.what()));
                return;
            }
            backend_->Send(std::move(request), reply);
        },
        [this, source](BackendReply reply) mutable {
            // A success without a player id is turned into a failure before the test below, so
            // `signedIn_` is not set alongside an empty `playerId_`.
            if (reply.Ok() && reply.playerId.empty()) {
                reply =
                    BackendReply::Failure(OnlineError::Unavailable, "The sign-in answer carried no player.");
            }
            if (!reply.Ok()) {
                auto error = MakeOnlineException(reply.error, reply.message);
                // The error is held as an exception pointer, while the event takes the exception
                // itself; throwing and catching it here gets at the object. The task then receives
                // the same pointer.
                try {
                    std::rethrow_exception(error);
                } catch (const OnlineServicesException& e) {
                    signInFailedEvent_.Raise(e);
                }
                source.SetException(error);
                return;
            }
            // State first, then the event, then the task: handlers of the event already find the
            // player signed in, and they are called before the result is set.
            signedIn_ = true;
            playerId_ = reply.playerId;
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

// Shared by both link calls. Unlike SignInWith it leaves `signedIn_` and `playerId_` alone and
// raises no sign-in event of its own; the outcome is reported through the task.
Task<void> OnlineServices::LinkWith(BackendRequest request) {
    TaskCompletionSource<void> source;
    Enqueue([this, request](const OnlineBackend::Reply& reply) { SendCloud(request, reply); },
            [this, source](BackendReply reply) mutable {
                // The reply is looked at for an expired session first, before the task gets its
                // result or exception.
                NoteExpiry(reply);
                if (!reply.Ok()) {
                    source.SetException(MakeOnlineException(reply.error, reply.message));
                } else {
                    source.SetResult();
                }
            });
    return source.GetTask();
}

// Acts at once instead of going through Enqueue, and does not contact the backend itself.
void OnlineServices::SignOut(bool clearCredentials) {
    if (clearCredentials) {
        std::error_code error;
        // The error_code form does not throw, and a file that is already missing is no error. A
        // failed removal is logged and the sign-out still goes on.
        std::filesystem::remove(CredentialPath(), error);
        if (error) world_.GetLog().Error("The device credential could not be removed: " + error.message());
    }
    // Placed after the removal, so the credential can be cleared while nobody is signed in, and a
    // repeated sign-out raises no second event.
    if (!signedIn_) return;
    // The session is emptied before the event, so its handlers already see the signed-out state.
    signedIn_ = false;
    playerId_.clear();
    signedOutEvent_.Raise();
}

}  // namespace platform
