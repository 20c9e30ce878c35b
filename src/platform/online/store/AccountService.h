#pragma once

#include <cstddef>

#include "platform/online/CloudLimits.h"
#include "platform/online/IdentityVerifier.h"
#include "platform/online/OnlineBackend.h"
#include "platform/online/store/AccountStore.h"

namespace platform {

// Limits a service puts on top of the store's own key and value rules; 0 means no limit.
struct CloudQuota {
    size_t maxKeysPerRequest = 0;
    size_t maxKeysPerPlayer = 0;
    size_t maxValueBytes = CloudLimits::kMaxValueBytes;
};

// The online services' operations over an account store, the same for the embedded backend and the
// online server: checks what a request carries, runs it on the store and answers why it failed.
// Requests with an outside identity (Google, Play Games) are answered for the identity their proof
// was verified as; checking the proof is the caller's part.
class AccountService {
public:
    explicit AccountService(AccountStore& store, CloudQuota quota = {}) : store_(store), quota_(quota) {}

    // Answers the request for the player it names (request.playerId, for cloud requests and links).
    BackendReply Handle(const BackendRequest& request, const VerifiedIdentity* identity = nullptr);

    // Refuses a request whose keys or values break the limits, before anything reaches the store.
    static std::optional<BackendReply> CheckLimits(const BackendRequest& request, const CloudQuota& quota);
    // Whether the request signs in or links with an outside identity, whose proof must be verified.
    static bool NeedsIdentity(BackendRequest::Kind kind);

private:
    BackendReply Run(const BackendRequest& request, const VerifiedIdentity* identity);
    BackendReply SignInAnonymously(const BackendRequest& request);
    BackendReply Save(const BackendRequest& request);
    BackendReply Link(const BackendRequest& request, const VerifiedIdentity& identity);

    AccountStore& store_;
    CloudQuota quota_;
};

}  // namespace platform
