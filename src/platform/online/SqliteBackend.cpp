/*
 * Answers backend requests from a local SQLite store through an AccountService. Most kinds are
 * handled and answered inside Send; those that rest on an outside identity first go to the
 * verifier, whose callback hands the same request to the service together with the checked
 * identity.
 */
#include "platform/online/SqliteBackend.h"

namespace platform {

std::shared_ptr<SqliteBackend> SqliteBackend::Open(const std::filesystem::path& file) {
    SqliteStore::Options options;
    options.checkIntegrity = true;
    return std::make_shared<SqliteBackend>(SqliteStore::Open(file, options));
}

std::shared_ptr<SqliteBackend> SqliteBackend::OpenInMemory() {
    return std::make_shared<SqliteBackend>(SqliteStore::OpenInMemory());
}

// The service is built from the store, so store_ must stay declared before service_: members are
// made in that order and destroyed in reverse.
SqliteBackend::SqliteBackend(std::unique_ptr<SqliteStore> store)
    : store_(std::move(store)), service_(*store_) {}

void SqliteBackend::Send(BackendRequest request, Reply reply) {
    // These kinds have to match AccountService::NeedsIdentity. One left out here would reach
    // Handle without an identity and be refused.
    switch (request.kind) {
        case BackendRequest::Kind::SignInWithGoogle:
        case BackendRequest::Kind::SignInWithPlayGames:
        case BackendRequest::Kind::LinkWithGoogle:
        case BackendRequest::Kind::LinkWithPlayGames:
            SendIdentity(std::move(request), std::move(reply));
            return;
        default:
            break;
    }
    reply(service_.Handle(request));
}

void SqliteBackend::SendIdentity(BackendRequest request, Reply reply) {
    if (!verifier_) {
        reply(BackendReply::Failure(
            OnlineError::InvalidCredential,
            "Sign-in with an outside identity is not available: nothing can verify it."));
        return;
    }
    const bool google = request.kind == BackendRequest::Kind::SignInWithGoogle ||
                        request.kind == BackendRequest::Kind::LinkWithGoogle;
    // The kind and the proof are read before the request is moved into shared storage below.
    const std::string proof = google ? request.idToken : request.authCode;
    if (proof.empty()) {
        reply(BackendReply::Failure(OnlineError::InvalidCredential,
                                    google ? "No ID token was given." : "No auth code was given."));
        return;
    }
    // A waiting verification does not keep the backend alive. If it is gone by the time the
    // verifier answers, the reply is not called. The backend must be owned by a shared_ptr, or
    // this pointer is empty from the start.
    std::weak_ptr<SqliteBackend> alive = weak_from_this();
    auto shared = std::make_shared<BackendRequest>(std::move(request));
    auto answer = [alive, shared, reply](std::optional<VerifiedIdentity> identity, std::string error) {
        auto self = alive.lock();
        if (!self) return;
        if (!identity) {
            reply(
                BackendReply::Failure(OnlineError::InvalidCredential, "The identity was refused: " + error));
            return;
        }
        reply(self->service_.Handle(*shared, &*identity));
    };
    if (google) {
        verifier_->VerifyGoogleIdToken(proof, std::move(answer));
    } else {
        verifier_->VerifyPlayGamesAuthCode(proof, std::move(answer));
    }
}

}  // namespace platform
