#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A store call that failed, by what the caller can do about it.
class StoreError : public std::runtime_error {
public:
    enum class Kind {
        Unavailable,  // the database could not be reached or failed; the same call may work later
        ReadOnly,     // the database can be read but not written
        Damaged,      // the database is damaged or is not one of ours
    };
    StoreError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind GetKind() const { return kind_; }

private:
    Kind kind_;
};

// Where an outside identity stands after a link was asked for.
enum class LinkOutcome {
    Linked,                  // linked now
    AlreadyLinkedHere,       // it was linked to this player already
    IdentityTakenByOther,    // it belongs to another player
    PlayerHasOtherIdentity,  // this player has another identity of the provider
};

// Identifiers that both stores hand out.
namespace store_ids {
// A new player id: 32 hex digits from the secure random source.
std::string NewPlayerId();
// An account first reached through an outside identity has no device credential: the hash of a
// random secret that nobody holds stands in for it.
std::string UnreachableCredentialHash();
}  // namespace store_ids

// One entry of a save. `base`, for an entry kept on a device while the service was away, is the
// player's revision it was made against; `best` marks a value that is a best (a decimal number).
struct StoreEntry {
    std::string key;
    std::string value;
    std::optional<int64_t> base;
    bool best = false;
};

// What a save did.
struct SaveOutcome {
    bool withinQuota = true;              // false: it would pass the player's key limit, and wrote nothing
    int64_t revision = 0;                 // the player's revision after it
    std::vector<std::string> superseded;  // entries that gave way to a newer stored value
};

// Whether a kept entry is written over the value stored under its key: when the key has not changed
// since the entry's base, or, for a best, when the kept number is the larger.
bool KeptEntryStands(const StoreEntry& entry, const std::string& storedValue, int64_t storedRevision);

// A session of the service: whose it is and until when (Unix seconds).
struct StoredSession {
    std::string playerId;
    std::string environment;
    int64_t expiresAt = 0;
};

// Accounts, linked identities, sessions and cloud values of every player, in one database (SQLite on
// a device or a server, PostgreSQL for a hosted service). Every value reaches the database as a bound
// parameter. Calls are synchronous and throw StoreError. One store is one connection: a server keeps
// one per worker.
class AccountStore {
public:
    virtual ~AccountStore() = default;

    // ---- accounts ----
    // The player whose device credential has this SHA-256 hash in the environment, or nothing.
    virtual std::optional<std::string> FindDevicePlayer(const std::string& environment,
                                                        const std::string& credentialHash) = 0;
    // Creates the player of a device credential; a request that raced us to it gives its player.
    virtual std::string CreateDevicePlayer(const std::string& environment,
                                           const std::string& credentialHash) = 0;
    // The player linked to an outside identity, created with the link on its first sign-in.
    virtual std::string FindOrCreateIdentityPlayer(const std::string& environment,
                                                   const std::string& provider,
                                                   const std::string& subject) = 0;
    virtual LinkOutcome LinkIdentity(const std::string& environment, const std::string& provider,
                                     const std::string& subject, const std::string& playerId) = 0;
    // The player's revision, or nothing for an unknown player.
    virtual std::optional<int64_t> PlayerRevision(const std::string& playerId) = 0;
    bool PlayerExists(const std::string& playerId) { return PlayerRevision(playerId).has_value(); }

    // ---- cloud values ----
    // Each save that writes counts the player's revision up by one and marks what it wrote with it.
    // The values of the keys that exist.
    virtual std::map<std::string, std::string> Load(const std::string& playerId,
                                                    const std::vector<std::string>& keys) = 0;
    // Writes every entry or none, but for kept entries that give way (KeptEntryStands). With `maxKeys`
    // above 0, a save that would leave the player with more keys than that writes nothing.
    virtual SaveOutcome Save(const std::string& playerId, const std::vector<StoreEntry>& entries,
                             size_t maxKeys) = 0;
    // Every key of the player, in the order the keys were first written.
    virtual std::vector<std::string> ListKeys(const std::string& playerId) = 0;

    // ---- sessions (kept by the SHA-256 hash of their token) ----
    virtual void CreateSession(const std::string& tokenHash, const StoredSession& session) = 0;
    virtual std::optional<StoredSession> FindSession(const std::string& tokenHash) = 0;
    virtual void ExtendSession(const std::string& tokenHash, int64_t expiresAt) = 0;
    virtual void DeleteSession(const std::string& tokenHash) = 0;
    virtual void DeleteExpiredSessions(int64_t now) = 0;
};

}  // namespace platform
