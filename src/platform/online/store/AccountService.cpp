/*
 * Carries out account and cloud requests against the store and turns each outcome into a
 * BackendReply. Handle is the way in: it checks the limits, then that an identity came with the
 * kinds that need one, and only then lets Run pick the work by kind. Store exceptions raised in
 * Run are caught in Handle and become refusals, so the steps below it need no error handling of
 * their own. Sign-ins find or create a player, while the other store requests need a player id
 * that the store already knows.
 */
#include "platform/online/store/AccountService.h"

#include <algorithm>

#include "platform/online/DeviceSecrets.h"

namespace platform {

namespace {

// Longest device credential accepted; ours are 64 hex digits.
constexpr size_t kMaxCredentialLength = 256;

using Kind = BackendRequest::Kind;

BackendReply Refused(OnlineError error, std::string message) {
    return BackendReply::Failure(error, std::move(message));
}

BackendReply UnknownPlayer() {
    return Refused(OnlineError::InvalidCredential, "The signed-in player is unknown to the cloud store.");
}

// Damaged and ReadOnly keep their own error so that a caller can tell them from a passing failure;
// everything else becomes Unavailable. The store's own message is appended in each case.
BackendReply FromStoreError(const StoreError& error) {
    switch (error.GetKind()) {
        case StoreError::Kind::Damaged:
            return Refused(
                OnlineError::StorageDamaged,
                std::string("The saved progress is damaged and was left as it is: ") + error.what());
        case StoreError::Kind::ReadOnly:
            return Refused(OnlineError::ReadOnly,
                           std::string("The saved progress can be read but not changed: ") + error.what());
        case StoreError::Kind::Unavailable:
            break;
    }
    return Refused(OnlineError::Unavailable, std::string("The cloud store failed: ") + error.what());
}

}  // namespace

bool AccountService::NeedsIdentity(Kind kind) {
    return kind == Kind::SignInWithGoogle || kind == Kind::SignInWithPlayGames ||
           kind == Kind::LinkWithGoogle || kind == Kind::LinkWithPlayGames;
}

// The identity pointer may be null for kinds that do not need one, and has to stay valid only
// during the call.
BackendReply AccountService::Handle(const BackendRequest& request, const VerifiedIdentity* identity) {
    // Limits come first, so an oversized or badly keyed request is refused without touching the
    // store.
    if (auto refused = CheckLimits(request, quota_)) return *refused;
    // Run dereferences the identity for these kinds, so this check is what keeps a null pointer
    // from reaching it.
    if (NeedsIdentity(request.kind) && !identity) {
        return Refused(OnlineError::InvalidCredential, "The identity was not verified.");
    }
    try {
        return Run(request, identity);
    } catch (const StoreError& error) {
        // StoreError has its own handler because its kind decides the refusal; other standard
        // exceptions are reported as Unavailable.
        return FromStoreError(error);
    } catch (const std::exception& error) {
        return Refused(OnlineError::Unavailable, std::string("The cloud store failed: ") + error.what());
    }
}

std::optional<BackendReply> AccountService::CheckLimits(const BackendRequest& request,
                                                        const CloudQuota& quota) {
    // A load is counted by the keys it asks for, a save by the entries it brings. A quota of 0
    // keys per request means no limit: with 100, a request of 100 passes and one of 101 is
    // refused.
    const size_t count = request.kind == Kind::Load ? request.keys.size() : request.entries.size();
    if ((request.kind == Kind::Load || request.kind == Kind::Save) && quota.maxKeysPerRequest > 0 &&
        count > quota.maxKeysPerRequest) {
        return Refused(OnlineError::InvalidRequest,
                       "A request may name at most " + std::to_string(quota.maxKeysPerRequest) + " keys.");
    }
    for (const auto& key : request.keys) {
        if (auto problem = CloudLimits::CheckKey(key)) return Refused(OnlineError::InvalidRequest, *problem);
    }
    for (const auto& [key, value] : request.entries) {
        if (auto problem = CloudLimits::CheckKey(key)) return Refused(OnlineError::InvalidRequest, *problem);
        // The quota can tighten the fixed limit but not raise it. The length checked is that of
        // the value's text, the same text that Save stores.
        const size_t limit = std::min(quota.maxValueBytes, CloudLimits::kMaxValueBytes);
        if (auto problem = CloudLimits::CheckValue(key, value.ToText(), limit)) {
            return Refused(OnlineError::InvalidRequest, *problem);
        }
    }
    return std::nullopt;
}

BackendReply AccountService::Run(const BackendRequest& request, const VerifiedIdentity* identity) {
    BackendReply reply;
    switch (request.kind) {
        case Kind::Initialize:
            return reply;
        case Kind::SignInAnonymously:
            return SignInAnonymously(request);
        case Kind::SignInWithGoogle:
        case Kind::SignInWithPlayGames:
            // Signing in with an identity creates the player when the store has none for it, so
            // unlike the anonymous path it does not report a missing player.
            reply.playerId =
                store_.FindOrCreateIdentityPlayer(request.environment, identity->provider, identity->subject);
            reply.revision = store_.PlayerRevision(reply.playerId).value_or(0);
            return reply;
        case Kind::LinkWithGoogle:
        case Kind::LinkWithPlayGames:
            return Link(request, *identity);
        case Kind::Save:
            return Save(request);
        case Kind::Load:
        case Kind::ListKeys: {
            // The revision is read before the values or keys. An absent revision also serves as
            // the test for an unknown player, so no separate PlayerExists call is needed.
            const auto revision = store_.PlayerRevision(request.playerId);
            if (!revision) return UnknownPlayer();
            reply.revision = *revision;
            if (request.kind == Kind::Load) {
                reply.values = store_.Load(request.playerId, request.keys);
            } else {
                reply.keys = store_.ListKeys(request.playerId);
            }
            return reply;
        }
    }
    // Reached only by a kind value that no case above handles.
    return Refused(OnlineError::InvalidRequest, "Unknown request.");
}

// Passes all entries to the store in one call. The quota on keys per player is checked by the
// store, and a refusal there means that none of the entries were written.
BackendReply AccountService::Save(const BackendRequest& request) {
    if (!store_.PlayerExists(request.playerId)) return UnknownPlayer();
    std::vector<StoreEntry> entries;
    entries.reserve(request.entries.size());
    for (const auto& [key, value] : request.entries) {
        // The base stays empty unless the request names one for this key, so one save can mix
        // entries with and without a base. The best mark is set from bestKeys whether or not there
        // is a base.
        StoreEntry entry{key, value.ToText(), std::nullopt, request.bestKeys.count(key) > 0};
        if (auto base = request.bases.find(key); base != request.bases.end()) entry.base = base->second;
        entries.push_back(std::move(entry));
    }
    SaveOutcome outcome = store_.Save(request.playerId, entries, quota_.maxKeysPerPlayer);
    if (!outcome.withinQuota) {
        return Refused(OnlineError::InvalidRequest, "A player may keep at most " +
                                                        std::to_string(quota_.maxKeysPerPlayer) +
                                                        " keys; nothing was saved.");
    }
    BackendReply reply;
    // Superseded keys do not make the save fail: the reply is a success that names them beside the
    // store's revision.
    reply.revision = outcome.revision;
    reply.superseded = std::move(outcome.superseded);
    return reply;
}

// Finds the device's player by environment and credential hash, so the same credential in another
// environment is looked up separately.
BackendReply AccountService::SignInAnonymously(const BackendRequest& request) {
    const std::string& credential = request.deviceCredential;
    // The length is bounded before hashing: 256 characters are accepted, 257 are not, and neither
    // is an empty credential.
    if (credential.empty() || credential.size() > kMaxCredentialLength) {
        return Refused(OnlineError::InvalidCredential, "The device credential is not valid.");
    }
    const std::string hash = DeviceSecrets::Sha256Hex(credential);
    BackendReply reply;
    if (auto found = store_.FindDevicePlayer(request.environment, hash)) {
        reply.playerId = *found;
        reply.revision = store_.PlayerRevision(reply.playerId).value_or(0);
        return reply;
    }
    // A device that says it had a player must not be given a new one quietly, as its lost progress
    // would then look like a fresh start. Only a device that is not known goes on to create a
    // player.
    if (request.knownDevice) {
        return Refused(
            OnlineError::PlayerMissing,
            "This device's player is not in the saved progress: the store is empty or was replaced.");
    }
    reply.playerId = store_.CreateDevicePlayer(request.environment, hash);
    // The revision keeps its default, since a new player has no saves yet.
    return reply;
}

BackendReply AccountService::Link(const BackendRequest& request, const VerifiedIdentity& identity) {
    // The player is checked first, so that an identity is not linked to an id without an account.
    if (!store_.PlayerExists(request.playerId)) return UnknownPlayer();
    switch (store_.LinkIdentity(request.environment, identity.provider, identity.subject, request.playerId)) {
        case LinkOutcome::Linked:
        // Linking the same identity to the same player again counts as success, so a repeated
        // request does no more than the first.
        case LinkOutcome::AlreadyLinkedHere:
            return {};
        // The two conflicts share one error and differ only in the message: here the identity
        // belongs to another player, below the player already has another identity of that
        // provider.
        case LinkOutcome::IdentityTakenByOther:
            return Refused(OnlineError::AccountAlreadyLinked,
                           "This identity is already linked to another player.");
        case LinkOutcome::PlayerHasOtherIdentity:
            return Refused(OnlineError::AccountAlreadyLinked,
                           "This player is already linked to another identity of the provider.");
    }
    return Refused(OnlineError::Unavailable, "The link could not be made.");
}

}  // namespace platform
