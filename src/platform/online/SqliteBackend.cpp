/*
 * Keeps accounts, linked identities and cloud values in one SQLite database and answers the
 * client's requests from it. Anonymous sign-in, load, save and key listing are answered inside
 * Send, while requests with an outside identity go to the verifier first and reach the database
 * when its answer arrives. Both paths do their database work through Guarded, which turns
 * exceptions into Unavailable replies. Operations that look something up and then write do so
 * inside one immediate transaction, so two connections cannot both create the same account or
 * link.
 */
#include "platform/online/SqliteBackend.h"

#include <ctime>

#include "platform/online/CloudLimits.h"
#include "platform/online/DeviceSecrets.h"

namespace platform {

namespace {
// Longest device credential accepted; ours are 64 hex digits.
constexpr size_t kMaxCredentialLength = 256;

// The unique constraints hold one account per environment and credential hash, one player per
// outside identity, and one identity of a provider per player. cloud_values keeps its implicit
// rowid, which ListKeys sorts by. IF NOT EXISTS lets the script run at each open but leaves an
// existing table untouched, so a column changed here does not reach databases already created.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    player_id       TEXT PRIMARY KEY,
    environment     TEXT NOT NULL,
    credential_hash TEXT NOT NULL,
    created_at      INTEGER NOT NULL,
    UNIQUE (environment, credential_hash)
);
CREATE TABLE IF NOT EXISTS cloud_values (
    player_id  TEXT NOT NULL REFERENCES accounts (player_id),
    key        TEXT NOT NULL,
    value      BLOB NOT NULL,
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (player_id, key)
);
CREATE TABLE IF NOT EXISTS linked_identities (
    environment TEXT NOT NULL,
    provider    TEXT NOT NULL,
    subject     TEXT NOT NULL,
    player_id   TEXT NOT NULL REFERENCES accounts (player_id),
    linked_at   INTEGER NOT NULL,
    PRIMARY KEY (environment, provider, subject),
    UNIQUE (player_id, provider)
);
)sql";

// InvalidCredential reaches the caller as an AuthenticationException, but
// OnlineServices::NoteExpiry does not count it as an ended session, so the client's sign-in state
// stays as it was.
BackendReply UnknownPlayer() {
    return BackendReply::Failure(OnlineError::InvalidCredential,
                                 "The signed-in player is unknown to the cloud store.");
}
}  // namespace

std::shared_ptr<SqliteBackend> SqliteBackend::Open(const std::filesystem::path& file) {
    // The object has to be owned by a shared_ptr, because SendIdentity calls weak_from_this;
    // without an owner that pointer is expired and the verifier's answer would be dropped.
    return std::make_shared<SqliteBackend>(file.string());
}

std::shared_ptr<SqliteBackend> SqliteBackend::OpenInMemory() {
    return std::make_shared<SqliteBackend>(":memory:");
}

SqliteBackend::SqliteBackend(const std::string& path) : db_(path) {
    // SQLite applies this per connection and does not store it in the file, so it is set at each
    // open; with it off, the REFERENCES clauses are not enforced.
    db_.Execute("PRAGMA foreign_keys = ON");
    // An in-memory database cannot use a write-ahead log. In a file it lets other connections read
    // while one writes.
    if (path != ":memory:") db_.Execute("PRAGMA journal_mode = WAL");
    db_.Execute(kSchema);
}

void SqliteBackend::Send(BackendRequest request, Reply reply) {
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
    // Guarded has returned, and the handler's transaction has ended, before reply runs, so the
    // callback does not execute under the database's write lock.
    reply(Guarded([&] { return Handle(request); }));
}

// The handler's stack is unwound before the catch body runs, so an open Transaction has already
// attempted its rollback when the Unavailable reply is built.
BackendReply SqliteBackend::Guarded(const std::function<BackendReply()>& handle) {
    try {
        return handle();
    } catch (const std::exception& e) {
        return BackendReply::Failure(OnlineError::Unavailable,
                                     std::string("The cloud store failed: ") + e.what());
    }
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
    // A copy, because the request is moved into the shared one below while the verifier still
    // needs the proof.
    const std::string proof = google ? request.idToken : request.authCode;
    if (proof.empty()) {
        reply(BackendReply::Failure(OnlineError::InvalidCredential,
                                    google ? "No ID token was given." : "No auth code was given."));
        return;
    }
    // The verifier may answer after the backend is gone. The weak pointer lets that answer return
    // without touching db_, and does not prolong the backend's life while a check is pending.
    std::weak_ptr<SqliteBackend> alive = weak_from_this();
    // The request must outlive this call for an answer that comes later. Holding it by shared_ptr
    // means copies of the callback share one request.
    auto shared = std::make_shared<BackendRequest>(std::move(request));
    auto answer = [alive, shared, reply](std::optional<VerifiedIdentity> identity, std::string error) {
        auto self = alive.lock();
        if (!self) return;
        // Whatever kept the verifier from giving an identity is reported as InvalidCredential; its
        // reason survives in the message text.
        if (!identity) {
            reply(
                BackendReply::Failure(OnlineError::InvalidCredential, "The identity was refused: " + error));
            return;
        }
        const bool link = shared->kind == BackendRequest::Kind::LinkWithGoogle ||
                          shared->kind == BackendRequest::Kind::LinkWithPlayGames;
        // Guarded is needed again here: this may run long after Send returned, and a database
        // exception would otherwise escape into the verifier.
        reply(self->Guarded([&] {
            return link ? self->LinkIdentity(*shared, *identity)
                        : self->SignInWithIdentity(*shared, *identity);
        }));
    };
    if (google) {
        verifier_->VerifyGoogleIdToken(proof, std::move(answer));
    } else {
        verifier_->VerifyPlayGamesAuthCode(proof, std::move(answer));
    }
}

// Both callers hold a transaction around their lookup and this insert. A clashing player id or
// credential hash violates a constraint and throws, so an existing account is not handed out by
// accident.
std::string SqliteBackend::CreateAccount(const std::string& environment, const std::string& credentialHash) {
    const std::string playerId = DeviceSecrets::RandomHex(16);
    auto insert = db_.Prepare(
        "INSERT INTO accounts (player_id, environment, credential_hash, created_at) VALUES (?, ?, ?, ?)");
    insert.Bind(1, playerId).Bind(2, environment).Bind(3, credentialHash);
    insert.Bind(4, static_cast<int64_t>(std::time(nullptr)));
    insert.Step();
    return playerId;
}

BackendReply SqliteBackend::SignInWithIdentity(const BackendRequest& request,
                                               const VerifiedIdentity& identity) {
    // Declared before the statements, so on an exception they are finalized before the rollback
    // runs. The transaction also ties the new account to its link: if the second insert fails, the
    // account disappears with it.
    sqlite::Transaction transaction(db_);
    auto find = db_.Prepare(
        "SELECT player_id FROM linked_identities WHERE environment = ? AND provider = ? AND subject = ?");
    find.Bind(1, request.environment).Bind(2, identity.provider).Bind(3, identity.subject);
    BackendReply reply;
    // The first sign-in of an identity takes the else branch and creates player and link; the next
    // one finds the link row and returns the same player id.
    if (find.Step()) {
        reply.playerId = find.ColumnText(0);
    } else {
        // An account first reached through an outside identity has no device credential: the hash of
        // a random secret that nobody holds stands in for it.
        reply.playerId =
            CreateAccount(request.environment, DeviceSecrets::Sha256Hex(DeviceSecrets::RandomHex(32)));
        auto link = db_.Prepare(
            "INSERT INTO linked_identities (environment, provider, subject, player_id, linked_at) "
            "VALUES (?, ?, ?, ?, ?)");
        link.Bind(1, request.environment).Bind(2, identity.provider).Bind(3, identity.subject);
        link.Bind(4, reply.playerId).Bind(5, static_cast<int64_t>(std::time(nullptr)));
        link.Step();
    }
    transaction.Commit();
    return reply;
}

BackendReply SqliteBackend::LinkIdentity(const BackendRequest& request, const VerifiedIdentity& identity) {
    // An unknown id gets a clear refusal here; at the insert it would break the foreign key and
    // come back as Unavailable.
    if (!PlayerExists(request.playerId)) return UnknownPlayer();
    sqlite::Transaction transaction(db_);
    auto owner = db_.Prepare(
        "SELECT player_id FROM linked_identities WHERE environment = ? AND provider = ? AND subject = ?");
    owner.Bind(1, request.environment).Bind(2, identity.provider).Bind(3, identity.subject);
    if (owner.Step()) {
        // If player P1 owns the identity, P1 linking it again succeeds without a write, while P2
        // is refused. The early returns skip Commit, and the rollback has nothing to undo.
        if (owner.ColumnText(0) == request.playerId) return {};  // linked already, to this player
        return BackendReply::Failure(OnlineError::AccountAlreadyLinked,
                                     "This identity is already linked to another player.");
    }
    // Covers the other direction: P1 has one identity of this provider and brings a second.
    // Without this lookup the UNIQUE (player_id, provider) constraint would make the insert throw,
    // and the caller would see Unavailable instead of AccountAlreadyLinked.
    auto mine = db_.Prepare("SELECT 1 FROM linked_identities WHERE player_id = ? AND provider = ?");
    mine.Bind(1, request.playerId).Bind(2, identity.provider);
    if (mine.Step()) {
        return BackendReply::Failure(OnlineError::AccountAlreadyLinked,
                                     "This player is already linked to another identity of the provider.");
    }
    auto link = db_.Prepare(
        "INSERT INTO linked_identities (environment, provider, subject, player_id, linked_at) VALUES (?, ?, "
        "?, ?, ?)");
    link.Bind(1, request.environment).Bind(2, identity.provider).Bind(3, identity.subject);
    link.Bind(4, request.playerId).Bind(5, static_cast<int64_t>(std::time(nullptr)));
    link.Step();
    transaction.Commit();
    return {};
}

BackendReply SqliteBackend::Handle(const BackendRequest& request) {
    switch (request.kind) {
        case BackendRequest::Kind::Initialize:
            // The constructor has already opened the database and created the tables. An
            // environment needs no setup, being just a column value that lookups compare.
            return {};
        case BackendRequest::Kind::SignInAnonymously:
            return SignInAnonymously(request);
        case BackendRequest::Kind::Load:
            return Load(request);
        case BackendRequest::Kind::Save:
            return Save(request);
        case BackendRequest::Kind::ListKeys:
            return ListKeys(request);
        default:
            break;
    }
    // The four identity kinds are routed away in Send, so arriving here means a kind that neither
    // switch handles.
    return BackendReply::Failure(OnlineError::InvalidRequest, "Unknown request.");
}

BackendReply SqliteBackend::SignInAnonymously(const BackendRequest& request) {
    const std::string& credential = request.deviceCredential;
    // A length of 256 is accepted and 257 refused, before anything is hashed or looked up.
    if (credential.empty() || credential.size() > kMaxCredentialLength) {
        return BackendReply::Failure(OnlineError::InvalidCredential, "The device credential is not valid.");
    }
    const std::string hash = DeviceSecrets::Sha256Hex(credential);
    sqlite::Transaction transaction(db_);
    // The lookup uses environment and hash together, so one device credential leads to a different
    // player in each environment. The credential itself is not stored.
    auto find = db_.Prepare("SELECT player_id FROM accounts WHERE environment = ? AND credential_hash = ?");
    find.Bind(1, request.environment).Bind(2, hash);
    BackendReply reply;
    if (find.Step()) {
        reply.playerId = find.ColumnText(0);
    } else {
        reply.playerId = CreateAccount(request.environment, hash);
    }
    transaction.Commit();
    return reply;
}

BackendReply SqliteBackend::Load(const BackendRequest& request) {
    // Keys are checked before any is read, so one bad key refuses the whole request and no partial
    // result is returned.
    for (const auto& key : request.keys) {
        if (auto problem = CloudLimits::CheckKey(key))
            return BackendReply::Failure(OnlineError::InvalidRequest, *problem);
    }
    // Without this check an unknown player would get an empty, successful result,
    // indistinguishable from a player who has saved nothing.
    if (!PlayerExists(request.playerId)) return UnknownPlayer();
    auto select = db_.Prepare("SELECT value FROM cloud_values WHERE player_id = ? AND key = ?");
    BackendReply reply;
    for (const auto& key : request.keys) {
        select.Bind(1, request.playerId).Bind(2, key);
        // One Step is enough, as (player_id, key) is the primary key and matches at most one row.
        // A key without a row gets no entry, while a stored empty value gets an entry with empty
        // text.
        if (select.Step()) reply.values[key] = select.ColumnBlob(0);
        // A statement that has returned a row must be reset before SQLite accepts new bindings for
        // the next key.
        select.Reset();
    }
    return reply;
}

BackendReply SqliteBackend::Save(const BackendRequest& request) {
    // A separate pass ahead of the transaction: if the third entry is invalid, the first two have
    // not been written and the write lock was not taken.
    for (const auto& [key, value] : request.entries) {
        if (auto problem = CloudLimits::CheckKey(key))
            return BackendReply::Failure(OnlineError::InvalidRequest, *problem);
        if (auto problem = CloudLimits::CheckValue(key, value.ToText())) {
            return BackendReply::Failure(OnlineError::InvalidRequest, *problem);
        }
    }
    if (!PlayerExists(request.playerId)) return UnknownPlayer();
    // All entries of one save land together or not at all.
    sqlite::Transaction transaction(db_);
    // ON CONFLICT updates the row in place and keeps its rowid. INSERT OR REPLACE would delete and
    // reinsert it, which could move the key to the end of ListKeys.
    auto upsert = db_.Prepare(
        "INSERT INTO cloud_values (player_id, key, value, updated_at) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (player_id, key) DO UPDATE SET value = excluded.value, updated_at = "
        "excluded.updated_at");
    // Read once, so the entries of one save share the same updated_at.
    const auto now = static_cast<int64_t>(std::time(nullptr));
    for (const auto& [key, value] : request.entries) {
        // ToText's temporary may die after this line because the bind copies it. Binding as a blob
        // keeps empty text from becoming NULL, which the value column refuses.
        upsert.Bind(1, request.playerId).Bind(2, key).BindBlob(3, value.ToText()).Bind(4, now);
        upsert.Step();
        upsert.Reset();
    }
    transaction.Commit();
    return {};
}

BackendReply SqliteBackend::ListKeys(const BackendRequest& request) {
    if (!PlayerExists(request.playerId)) return UnknownPlayer();
    // rowid keeps the order in which keys were first written; an update does not move a key.
    auto select = db_.Prepare("SELECT key FROM cloud_values WHERE player_id = ? ORDER BY rowid");
    select.Bind(1, request.playerId);
    BackendReply reply;
    while (select.Step()) reply.keys.push_back(select.ColumnText(0));
    // A known player without values gets a successful reply with an empty list.
    return reply;
}

bool SqliteBackend::PlayerExists(const std::string& playerId) {
    // Looks at the id alone, without the environment, since player_id is unique across the whole
    // table.
    auto select = db_.Prepare("SELECT 1 FROM accounts WHERE player_id = ?");
    select.Bind(1, playerId);
    return select.Step();
}

}  // namespace platform
