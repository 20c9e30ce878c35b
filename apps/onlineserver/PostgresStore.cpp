/*
 * Keeps accounts, linked identities, cloud values and sessions in PostgreSQL tables through one
 * libpq connection. Public methods build SQL and hand it to Exec, which connects if needed, runs
 * one statement and passes the outcome through Checked, so a failure leaves as a StoreError. Text,
 * Rows and Changed then read the result. Work that must happen whole runs inside a Transaction,
 * and races between servers are settled by unique constraints, ON CONFLICT and row locks. Migrate
 * has to have run before the account, value and session methods, since it makes their tables.
 */
#include "PostgresStore.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <ctime>
#include <string>

using platform::LinkOutcome;
using platform::StoredSession;
using platform::StoreError;

namespace {

// Step i brings the schema from version i to i + 1; the versions match the SQLite store's.
const char* const kMigrations[] = {
    R"sql(
CREATE TABLE accounts (
    player_id       TEXT PRIMARY KEY,
    environment     TEXT NOT NULL,
    credential_hash TEXT NOT NULL,
    created_at      BIGINT NOT NULL,
    UNIQUE (environment, credential_hash)
);
CREATE TABLE cloud_values (
    id         BIGSERIAL NOT NULL,
    player_id  TEXT NOT NULL REFERENCES accounts (player_id),
    key        TEXT NOT NULL,
    value      BYTEA NOT NULL,
    updated_at BIGINT NOT NULL,
    PRIMARY KEY (player_id, key)
);
CREATE TABLE linked_identities (
    environment TEXT NOT NULL,
    provider    TEXT NOT NULL,
    subject     TEXT NOT NULL,
    player_id   TEXT NOT NULL REFERENCES accounts (player_id),
    linked_at   BIGINT NOT NULL,
    PRIMARY KEY (environment, provider, subject),
    UNIQUE (player_id, provider)
);
)sql",
    R"sql(
CREATE TABLE sessions (
    token_hash  TEXT PRIMARY KEY,
    player_id   TEXT NOT NULL REFERENCES accounts (player_id),
    environment TEXT NOT NULL,
    expires_at  BIGINT NOT NULL
);
CREATE INDEX sessions_by_expiry ON sessions (expires_at);
)sql",
    R"sql(
ALTER TABLE accounts ADD COLUMN revision BIGINT NOT NULL DEFAULT 0;
ALTER TABLE cloud_values ADD COLUMN revision BIGINT NOT NULL DEFAULT 0;
)sql",
};
// A new migration and kSchemaVersion have to change together: Migrate indexes this array up to
// kSchemaVersion, so a missing step would read past its end.
static_assert(std::size(kMigrations) == PostgresStore::kSchemaVersion);

// Any number of our own, the same for every server of the service: the migration lock.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(73100001)";

// Whole seconds since the epoch, used for created_at, linked_at and updated_at.
int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

// Lets Result free a pg_result through libpq, which allocated it. Each Result owns its rows until
// it goes out of scope.
void PostgresStore::ResultDeleter::operator()(pg_result* result) const { PQclear(result); }

// Commits at Commit(); rolls back when left without it.
class PostgresStore::Transaction {
public:
    // If BEGIN throws, the object was never built and its destructor does not run, which is right
    // because there is nothing to roll back.
    explicit Transaction(PostgresStore& store) : store_(store) { store_.Exec("BEGIN"); }
    // Runs during unwinding as well, when a statement inside the transaction has thrown. A second
    // exception leaving here would end the process, so StoreError is swallowed.
    ~Transaction() {
        if (done_) return;
        try {
            store_.Exec("ROLLBACK");
        } catch (const StoreError&) {
            // The connection broke: the server rolls back on its own.
        }
    }
    // done_ is set only after COMMIT succeeded. If it throws, the destructor still sends a
    // ROLLBACK, which PostgreSQL answers with a mere warning when no transaction is open.
    void Commit() {
        store_.Exec("COMMIT");
        done_ = true;
    }

private:
    PostgresStore& store_;
    bool done_ = false;
};

PostgresStore::PostgresStore(const std::string& uri) : uri_(uri) { EnsureConnected(); }

PostgresStore::~PostgresStore() { PQfinish(conn_); }

// Leaves conn_ usable or throws Unavailable. PQstatus sends nothing to the server, so a dropped
// connection shows only after a call has failed on it: that call throws, and the next one
// reconnects here.
void PostgresStore::EnsureConnected() {
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) return;
    if (conn_) {
        // PQreset reconnects the same object with the parameters it was made with, so conn_ stays
        // valid and nothing has to be freed.
        PQreset(conn_);
    } else {
        conn_ = PQconnectdb(uri_.c_str());
    }
    // PQconnectdb returns null only when memory runs out. After any other failure it gives an
    // object that holds the error text, which is kept and reset by the next call.
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        // libpq ends its messages with a line break, which is trimmed so that the text fits on one
        // line of an error.
        std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        throw StoreError(StoreError::Kind::Unavailable, "PostgreSQL could not be reached: " + message);
    }
}

// The three arrays run parallel to params, entry 0 belonging to $1. The values are pointers into
// the strings of params, which live until the call returns. An empty string still gives a non-null
// pointer, so it is sent as an empty value and not as NULL.
PostgresStore::Result PostgresStore::Exec(const char* sql, const std::vector<Param>& params,
                                          bool binaryResult) {
    EnsureConnected();
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const auto& param : params) {
        values.push_back(param.value.data());
        // libpq reads the length only for binary parameters. Text parameters end at their
        // terminating zero, so values that may hold zero bytes have to go through Param::Bytes.
        lengths.push_back(static_cast<int>(param.value.size()));
        formats.push_back(param.binary ? 1 : 0);
    }
    // The null type list leaves the server to infer each parameter's type from its place in the
    // statement, which is why numbers can be sent as decimal text.
    return Checked(Result(PQexecParams(conn_, sql, static_cast<int>(params.size()), nullptr, values.data(),
                                       lengths.data(), formats.data(), binaryResult ? 1 : 0)));
}

// PQexecParams accepts a single statement, while a migration step holds several, so this goes
// through PQexec. Called between BEGIN and COMMIT, the statements belong to that open transaction.
void PostgresStore::ExecScript(const char* sql) {
    EnsureConnected();
    Checked(Result(PQexec(conn_, sql)));
}

// Takes ownership of the result and gives it back only for success, with or without rows. The
// SQLSTATE picks the kind of error: 25006 is a write in a read-only transaction, class XX is an
// internal error of the server, and everything else, a broken constraint included, becomes
// Unavailable.
PostgresStore::Result PostgresStore::Checked(Result result) {
    // libpq can return null, for example when memory runs out. There is no result to ask then, so
    // the message comes from the connection and the SQLSTATE stays empty.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    std::string message = result ? PQresultErrorMessage(result.get()) : PQerrorMessage(conn_);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    const std::string sqlState = state ? state : "";
    if (sqlState == "25006")
        throw StoreError(StoreError::Kind::ReadOnly, "PostgreSQL is read-only: " + message);
    if (sqlState.rfind("XX", 0) == 0) throw StoreError(StoreError::Kind::Damaged, "PostgreSQL: " + message);
    throw StoreError(StoreError::Kind::Unavailable, "PostgreSQL failed: " + message);
}

// Copies by length and not up to the first zero, because a binary cloud value may contain zero
// bytes. A NULL column would read as empty text, but the columns read here are NOT NULL.
std::string PostgresStore::Text(const Result& result, int row, int column) {
    return std::string(PQgetvalue(result.get(), row, column),
                       static_cast<size_t>(PQgetlength(result.get(), row, column)));
}

int PostgresStore::Rows(const Result& result) { return PQntuples(result.get()); }

// Rows touched by an INSERT, UPDATE or DELETE. An insert that ON CONFLICT DO NOTHING skipped gives
// 0, which is how the linking methods notice that they lost a race.
int PostgresStore::Changed(const Result& result) { return std::atoi(PQcmdTuples(result.get())); }

// Everything runs in one transaction, and PostgreSQL can roll back table changes too, so a failing
// step leaves the old schema and version untouched. A database at version 1 runs steps 1 and 2 and
// ends at 3; one already at 3 runs none.
void PostgresStore::Migrate() {
    Transaction transaction(*this);
    // Taken before the version table is even created, so a second server waits here and then reads
    // the version the first one committed. The lock belongs to the transaction and is released
    // when that ends.
    Exec(kMigrationLock);
    Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    auto current = Exec("SELECT version FROM schema_version");
    int64_t version = 0;
    // A fresh database has no row yet. One is inserted because the UPDATE at the end changes an
    // existing row and would otherwise record nothing.
    if (Rows(current) == 0) {
        Exec("INSERT INTO schema_version (version) VALUES (0)");
    } else {
        version = std::stoll(Text(current, 0, 0));
    }
    // Checked before any step runs, so an older server leaves a newer schema as it is.
    if (version > kSchemaVersion) {
        throw StoreError(StoreError::Kind::Damaged,
                         "The database was made by a newer server (schema " + std::to_string(version) + ").");
    }
    for (int64_t step = version; step < kSchemaVersion; ++step) ExecScript(kMigrations[step]);
    Exec("UPDATE schema_version SET version = $1", {static_cast<int64_t>(kSchemaVersion)});
    transaction.Commit();
}

// ---------------------------------------------------------------------------------------------
// Accounts

std::optional<std::string> PostgresStore::FindDevicePlayer(const std::string& environment,
                                                           const std::string& credentialHash) {
    auto found = Exec("SELECT player_id FROM accounts WHERE environment = $1 AND credential_hash = $2",
                      {environment, credentialHash});
    if (Rows(found) == 0) return std::nullopt;
    return Text(found, 0, 0);
}

// The plain insert without ON CONFLICT throws on a duplicate credential hash. It opens no
// transaction, leaving the caller to decide whether the account stays.
std::string PostgresStore::InsertAccount(const std::string& environment, const std::string& credentialHash) {
    const std::string playerId = platform::store_ids::NewPlayerId();
    Exec("INSERT INTO accounts (player_id, environment, credential_hash, created_at) VALUES ($1, $2, $3, $4)",
         {playerId, environment, credentialHash, Now()});
    return playerId;
}

// Safe to repeat for the same device: on a conflict the freshly made id is dropped, and the lookup
// returns the id that was stored first.
std::string PostgresStore::CreateDevicePlayer(const std::string& environment,
                                              const std::string& credentialHash) {
    // Two first sign-ins of one device at once: the second insert does nothing and both find the one.
    Exec(
        "INSERT INTO accounts (player_id, environment, credential_hash, created_at) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (environment, credential_hash) DO NOTHING",
        {platform::store_ids::NewPlayerId(), environment, credentialHash, Now()});
    // Read back even when the insert succeeded, so both cases give the id that is really in the
    // table.
    auto found = FindDevicePlayer(environment, credentialHash);
    if (!found) throw StoreError(StoreError::Kind::Unavailable, "The new player could not be found again.");
    return *found;
}

// Tries a plain lookup first, so a returning player costs one query and no transaction. Otherwise
// the account and its link are made together, and neither remains without the other.
std::string PostgresStore::FindOrCreateIdentityPlayer(const std::string& environment,
                                                      const std::string& provider,
                                                      const std::string& subject) {
    const char* find =
        "SELECT player_id FROM linked_identities WHERE environment = $1 AND provider = $2 AND subject = $3";
    auto found = Exec(find, {environment, provider, subject});
    if (Rows(found) > 0) return Text(found, 0, 0);
    {
        // The inner block matters: leaving it without Commit rolls back before the second lookup,
        // so the unused account is gone and that lookup runs outside the transaction.
        Transaction transaction(*this);
        // The account has to come before the link, whose player_id refers to it. Its
        // credential_hash column cannot be NULL and must be unique within the environment, so this
        // player gets a hash as well.
        const std::string playerId =
            InsertAccount(environment, platform::store_ids::UnreachableCredentialHash());
        auto linked = Exec(
            "INSERT INTO linked_identities (environment, provider, subject, player_id, linked_at) "
            "VALUES ($1, $2, $3, $4, $5) ON CONFLICT DO NOTHING",
            {environment, provider, subject, playerId, Now()});
        if (Changed(linked) == 1) {
            transaction.Commit();
            return playerId;
        }
        // Another server linked it first: the account made here is rolled back.
    }
    found = Exec(find, {environment, provider, subject});
    if (Rows(found) == 0)
        throw StoreError(StoreError::Kind::Unavailable, "The linked player could not be found.");
    return Text(found, 0, 0);
}

LinkOutcome PostgresStore::LinkIdentity(const std::string& environment, const std::string& provider,
                                        const std::string& subject, const std::string& playerId) {
    // Tells how things stand without changing them; Linked here means that nothing is in the way.
    // The identity's owner is looked up first, so an identity held by another player is reported
    // as such even if this player also has a different one.
    auto where = [&]() {
        auto owner = Exec(
            "SELECT player_id FROM linked_identities WHERE environment = $1 AND provider = $2 AND subject = "
            "$3",
            {environment, provider, subject});
        if (Rows(owner) > 0) {
            return Text(owner, 0, 0) == playerId ? LinkOutcome::AlreadyLinkedHere
                                                 : LinkOutcome::IdentityTakenByOther;
        }
        auto mine = Exec("SELECT 1 FROM linked_identities WHERE player_id = $1 AND provider = $2",
                         {playerId, provider});
        return Rows(mine) > 0 ? LinkOutcome::PlayerHasOtherIdentity : LinkOutcome::Linked;
    };
    if (LinkOutcome outcome = where(); outcome != LinkOutcome::Linked) return outcome;
    // ON CONFLICT names no columns, so it covers both rules of the table: one player for an
    // identity, and one identity of a provider for a player.
    auto linked = Exec(
        "INSERT INTO linked_identities (environment, provider, subject, player_id, linked_at) "
        "VALUES ($1, $2, $3, $4, $5) ON CONFLICT DO NOTHING",
        {environment, provider, subject, playerId, Now()});
    if (Changed(linked) == 1) return LinkOutcome::Linked;
    // A link made in between by another request: tell which one.
    const LinkOutcome outcome = where();
    return outcome == LinkOutcome::Linked ? LinkOutcome::AlreadyLinkedHere : outcome;
}

// An account that never saved has revision 0 from the column's default, while nullopt means that
// there is no such account.
std::optional<int64_t> PostgresStore::PlayerRevision(const std::string& playerId) {
    auto found = Exec("SELECT revision FROM accounts WHERE player_id = $1", {playerId});
    if (Rows(found) == 0) return std::nullopt;
    return std::stoll(Text(found, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Cloud values

std::map<std::string, std::string> PostgresStore::Load(const std::string& playerId,
                                                       const std::vector<std::string>& keys) {
    std::map<std::string, std::string> values;
    // One query for each key. Keys without a stored value are left out of the map, and a key
    // listed twice simply fills the same entry again.
    for (const auto& key : keys) {
        auto found = Exec("SELECT value FROM cloud_values WHERE player_id = $1 AND key = $2", {playerId, key},
                          /*binaryResult=*/true);
        if (Rows(found) > 0) values[key] = Text(found, 0, 0);
    }
    return values;
}

// All entries written by one save share one new revision. With the account at 7, they are stored
// with 8 and the account moves to 8; if every entry is superseded, nothing is written and it stays
// at 7.
platform::SaveOutcome PostgresStore::Save(const std::string& playerId,
                                          const std::vector<platform::StoreEntry>& entries, size_t maxKeys) {
    Transaction transaction(*this);
    platform::SaveOutcome outcome;
    // The player's row is locked until the end: saves of one player, on any server, take turns.
    auto current = Exec("SELECT revision FROM accounts WHERE player_id = $1 FOR UPDATE", {playerId});
    if (Rows(current) > 0) outcome.revision = std::stoll(Text(current, 0, 0));
    const int64_t revision = outcome.revision + 1;
    const int64_t now = Now();
    bool wrote = false;
    for (const auto& entry : entries) {
        // Only an entry with a base is compared with what is stored. Without one it overwrites,
        // and a key that has no row yet is written in both cases.
        if (entry.base) {
            // The revision as text: in the binary result, text comes as its bytes.
            auto stored =
                Exec("SELECT value, revision::text FROM cloud_values WHERE player_id = $1 AND key = $2",
                     {playerId, entry.key}, /*binaryResult=*/true);
            if (Rows(stored) > 0) {
                const int64_t storedRevision = std::stoll(Text(stored, 0, 1));
                if (!platform::KeptEntryStands(entry, Text(stored, 0, 0), storedRevision)) {
                    // A superseded entry is reported and skipped, while the rest of the save goes
                    // on.
                    outcome.superseded.push_back(entry.key);
                    continue;
                }
            }
        }
        Exec(
            "INSERT INTO cloud_values (player_id, key, value, updated_at, revision) VALUES ($1, $2, $3, $4, "
            "$5) "
            "ON CONFLICT (player_id, key) DO UPDATE SET value = excluded.value, updated_at = "
            "excluded.updated_at, revision = excluded.revision",
            {playerId, entry.key, Param::Bytes(entry.value), now, revision});
        wrote = true;
    }
    // Counted after the writes, so overwriting an existing key costs nothing and only new keys add
    // up. With maxKeys 100, ending at 100 passes and 101 undoes the whole save. Zero means no
    // limit.
    if (maxKeys > 0) {
        auto count = Exec("SELECT COUNT(*) FROM cloud_values WHERE player_id = $1", {playerId});
        if (std::stoull(Text(count, 0, 0)) > maxKeys) return {false, outcome.revision, {}};  // rolled back
    }
    if (wrote) {
        Exec("UPDATE accounts SET revision = $1 WHERE player_id = $2", {revision, playerId});
        outcome.revision = revision;
    }
    transaction.Commit();
    return outcome;
}

std::vector<std::string> PostgresStore::ListKeys(const std::string& playerId) {
    // id keeps the order in which keys were first written; an update does not change it.
    auto rows = Exec("SELECT key FROM cloud_values WHERE player_id = $1 ORDER BY id", {playerId});
    std::vector<std::string> keys;
    for (int row = 0; row < Rows(rows); ++row) keys.push_back(Text(rows, row, 0));
    return keys;
}

// ---------------------------------------------------------------------------------------------
// Sessions

void PostgresStore::CreateSession(const std::string& tokenHash, const StoredSession& session) {
    // A token hash that already exists breaks the primary key and throws, as does a player without
    // an account.
    Exec("INSERT INTO sessions (token_hash, player_id, environment, expires_at) VALUES ($1, $2, $3, $4)",
         {tokenHash, session.playerId, session.environment, session.expiresAt});
}

// Returns the row with its expiry whether or not that has passed; the time is not compared here.
std::optional<StoredSession> PostgresStore::FindSession(const std::string& tokenHash) {
    auto found =
        Exec("SELECT player_id, environment, expires_at FROM sessions WHERE token_hash = $1", {tokenHash});
    if (Rows(found) == 0) return std::nullopt;
    return StoredSession{Text(found, 0, 0), Text(found, 0, 1), std::stoll(Text(found, 0, 2))};
}

// An unknown token hash changes no row and is not an error; deleting one behaves the same way.
void PostgresStore::ExtendSession(const std::string& tokenHash, int64_t expiresAt) {
    Exec("UPDATE sessions SET expires_at = $1 WHERE token_hash = $2", {expiresAt, tokenHash});
}

void PostgresStore::DeleteSession(const std::string& tokenHash) {
    Exec("DELETE FROM sessions WHERE token_hash = $1", {tokenHash});
}

// A session that expires exactly at now is kept until a later call. The index on expires_at spares
// this a scan of the whole table.
void PostgresStore::DeleteExpiredSessions(int64_t now) {
    Exec("DELETE FROM sessions WHERE expires_at < $1", {now});
}
