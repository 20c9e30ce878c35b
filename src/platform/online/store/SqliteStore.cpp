/*
 * Keeps accounts, linked identities, sessions and cloud values in one SQLite file or in memory.
 * Opening settles whether the file can be written, optionally checks it, and brings its schema up
 * to date before the store is handed out. Operations then run through Guarded, which turns SQLite
 * errors into StoreError. Those that read and then write hold a Transaction, so the check and the
 * write see the same state, and leaving early undoes everything. A file that cannot be written is
 * never migrated, so the code allows for its older schema.
 */
#include "platform/online/store/SqliteStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

namespace platform {

namespace {

// Each step brings the schema from the version before it; step i makes version i + 1. The first one
// is the schema of the files that devices kept before versions were counted, so those files adopt it.
const char* const kMigrations[] = {
    R"sql(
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
)sql",
    R"sql(
CREATE TABLE IF NOT EXISTS sessions (
    token_hash  TEXT PRIMARY KEY,
    player_id   TEXT NOT NULL REFERENCES accounts (player_id),
    environment TEXT NOT NULL,
    expires_at  INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions (expires_at);
)sql",
    R"sql(
ALTER TABLE accounts ADD COLUMN revision INTEGER NOT NULL DEFAULT 0;
ALTER TABLE cloud_values ADD COLUMN revision INTEGER NOT NULL DEFAULT 0;
)sql",
};
// A step added without raising kSchemaVersion does not compile. Files in use already record the
// steps they have run, so a change of schema goes into a new step at the end.
static_assert(std::size(kMigrations) == SqliteStore::kSchemaVersion);

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// Asks the system instead of reading mode bits, so a read-only file system also answers no.
bool CanWrite(const std::filesystem::path& path) { return ::access(path.c_str(), W_OK) == 0; }

// Creates the empty file with mode 0600 before SQLite opens it: SQLite would create it with the
// process's default mode, and its journal files copy the file's mode.
void CreatePrivateFile(const std::filesystem::path& file) {
    // O_EXCL makes the call fail with EEXIST when another process has created the file since the
    // caller looked. That is no error here: the existing file is used, and an empty file is a
    // valid new SQLite database.
    const int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
        const std::string reason = std::strerror(errno);
        const auto kind = (errno == EROFS || errno == EACCES || errno == EPERM)
                              ? StoreError::Kind::ReadOnly
                              : StoreError::Kind::Unavailable;
        throw StoreError(kind, "The database file could not be created: " + reason);
    }
    if (fd >= 0) ::close(fd);
}

// Whatever is neither damage nor a write refusal becomes Unavailable, including a lock still held
// after the busy timeout and a full disk.
StoreError FromSqlite(const sqlite::Error& error) {
    if (error.IsCorrupt()) return StoreError(StoreError::Kind::Damaged, error.what());
    if (error.IsReadOnly()) return StoreError(StoreError::Kind::ReadOnly, error.what());
    return StoreError(StoreError::Kind::Unavailable, error.what());
}

}  // namespace

// Passes the call's result through, void included. Only sqlite::Error is translated; a StoreError
// thrown inside goes out unchanged.
template <class F>
auto SqliteStore::Guarded(F&& call) -> decltype(call()) {
    try {
        return call();
    } catch (const sqlite::Error& error) {
        throw FromSqlite(error);
    }
}

// The order matters: create the file, choose the mode, check integrity, and only then switch the
// journal and migrate, which are the steps that write.
std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& file, Options options) {
    const std::string path = file.string();
    try {
        const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
        if (!std::filesystem::exists(file)) CreatePrivateFile(file);
        // The folder counts as well as the file, because SQLite creates its journal files beside
        // the database.
        const bool readOnly = !CanWrite(folder) || !CanWrite(file);
        std::unique_ptr<sqlite::Database> db;
        if (readOnly) {
            // A WAL file needs its shared-memory file beside it; where none can be made, the file is
            // read as it stands (nobody can be writing to it there).
            try {
                db = std::make_unique<sqlite::Database>(path, sqlite::OpenMode::ReadOnly);
                // Opening reads nothing from the file yet. This query forces the first read, so
                // trouble with the WAL files shows here, while there is still another mode to fall
                // back on.
                db->QueryInt("PRAGMA user_version");
            } catch (const sqlite::Error& error) {
                // Immutable mode would not help a damaged file, so only other failures are tried
                // again.
                if (error.IsCorrupt()) throw;
                db = std::make_unique<sqlite::Database>(path, sqlite::OpenMode::ReadOnlyImmutable);
            }
        } else {
            // ReadWrite does not create: if the file vanished since the check above, opening fails
            // instead of making a new one with the default mode.
            db = std::make_unique<sqlite::Database>(path, sqlite::OpenMode::ReadWrite);
        }
        // Checked before anything is written, so a damaged file stays exactly as it was found.
        if (options.checkIntegrity) {
            // quick_check answers with the single row "ok" or with rows that describe problems, of
            // which QueryText takes the first. It skips the comparison of indexes with their
            // tables that the slower integrity_check makes.
            const std::string verdict = db->QueryText("PRAGMA quick_check");
            if (verdict != "ok") {
                throw StoreError(StoreError::Kind::Damaged, "The database is damaged: " + verdict);
            }
        }
        std::unique_ptr<SqliteStore> store(new SqliteStore(std::move(db), readOnly));
        // WAL lets readers go on while one connection writes. The mode is recorded in the file, so
        // a read-only store leaves it alone, and it cannot be changed inside a transaction, so it
        // comes before Migrate.
        if (!readOnly) store->db_->Execute("PRAGMA journal_mode = WAL");
        store->Migrate();
        return store;
    } catch (const sqlite::Error& error) {
        throw FromSqlite(error);
    }
}

// Every ":memory:" connection has a database of its own, so the data lasts as long as this store
// and starts from an empty schema.
std::unique_ptr<SqliteStore> SqliteStore::OpenInMemory() {
    std::unique_ptr<SqliteStore> store(
        new SqliteStore(std::make_unique<sqlite::Database>(":memory:"), false));
    store->Migrate();
    return store;
}

SqliteStore::SqliteStore(std::unique_ptr<sqlite::Database> db, bool readOnly)
    : db_(std::move(db)), readOnly_(readOnly) {
    // SQLite keeps this setting per connection, not in the file, and ignores a change inside a
    // transaction, so it is made here before any begins. With it on, a value, link or session for
    // an unknown player is refused.
    db_->Execute("PRAGMA foreign_keys = ON");
}

void SqliteStore::Migrate() {
    // A new file answers 0, as does a file from before versions were counted; both start at the
    // first step, whose IF NOT EXISTS leaves existing tables as they are.
    const int64_t version = db_->QueryInt("PRAGMA user_version");
    if (version > kSchemaVersion) {
        throw StoreError(StoreError::Kind::Damaged, "The database was made by a newer version (schema " +
                                                        std::to_string(version) + ").");
    }
    // A file that cannot be written is read as it stands: every older schema holds the tables a
    // player's progress is read from.
    if (readOnly_) hasRevisions_ = version >= 3;
    // The revision columns arrive with the third step, so a read-only file at version 2 stays
    // without them and PlayerRevision has to know.
    if (version == kSchemaVersion || readOnly_) return;
    sqlite::Transaction transaction(*db_);
    // Read again under the write lock: another connection may have migrated in between.
    for (int64_t step = db_->QueryInt("PRAGMA user_version"); step < kSchemaVersion; ++step) {
        // A file at version 1 runs entries 1 and 2 and ends at 3; a new one runs all three.
        db_->Execute(kMigrations[step]);
    }
    // A pragma takes no parameters; the number is ours.
    db_->Execute(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    // The schema changes and the version number commit together. If a step fails, the file keeps
    // its old version and the next opening starts again from there.
    transaction.Commit();
}

// ---------------------------------------------------------------------------------------------
// Accounts

std::optional<std::string> SqliteStore::FindDevicePlayer(const std::string& environment,
                                                         const std::string& credentialHash) {
    return Guarded([&]() -> std::optional<std::string> {
        auto find =
            db_->Prepare("SELECT player_id FROM accounts WHERE environment = ? AND credential_hash = ?");
        find.Bind(1, environment).Bind(2, credentialHash);
        if (find.Step()) return find.ColumnText(0);
        return std::nullopt;
    });
}

// Runs inside the caller's transaction, and the new account's revision starts at the column
// default of 0. A credential hash already used in the environment breaks the UNIQUE rule and
// throws.
std::string SqliteStore::InsertAccount(const std::string& environment, const std::string& credentialHash) {
    const std::string playerId = store_ids::NewPlayerId();
    auto insert = db_->Prepare(
        "INSERT INTO accounts (player_id, environment, credential_hash, created_at) VALUES (?, ?, ?, ?)");
    insert.Bind(1, playerId).Bind(2, environment).Bind(3, credentialHash).Bind(4, Now());
    insert.Step();
    return playerId;
}

// Expects the caller to have ruled out an existing link under the write lock. The table's keys
// allow one player per identity and one identity of a provider per player, and a second one
// throws.
void SqliteStore::InsertLink(const std::string& environment, const std::string& provider,
                             const std::string& subject, const std::string& playerId) {
    auto link = db_->Prepare(
        "INSERT INTO linked_identities (environment, provider, subject, player_id, linked_at) "
        "VALUES (?, ?, ?, ?, ?)");
    link.Bind(1, environment).Bind(2, provider).Bind(3, subject).Bind(4, playerId).Bind(5, Now());
    link.Step();
}

std::string SqliteStore::CreateDevicePlayer(const std::string& environment,
                                            const std::string& credentialHash) {
    return Guarded([&] {
        // The write lock is taken before the lookup, so of two requests with the same credential
        // the second waits and then finds the first one's player.
        sqlite::Transaction transaction(*db_);
        auto find =
            db_->Prepare("SELECT player_id FROM accounts WHERE environment = ? AND credential_hash = ?");
        find.Bind(1, environment).Bind(2, credentialHash);
        std::string playerId = find.Step() ? find.ColumnText(0) : InsertAccount(environment, credentialHash);
        transaction.Commit();
        return playerId;
    });
}

std::string SqliteStore::FindOrCreateIdentityPlayer(const std::string& environment,
                                                    const std::string& provider, const std::string& subject) {
    return Guarded([&] {
        auto find = db_->Prepare(
            "SELECT player_id FROM linked_identities WHERE environment = ? AND provider = ? AND subject = ?");
        find.Bind(1, environment).Bind(2, provider).Bind(3, subject);
        // Later sign-ins end here, without taking the write lock.
        if (find.Step()) return find.ColumnText(0);
        // SQLite refuses to bind a statement that has been stepped and not reset.
        find.Reset();
        sqlite::Transaction transaction(*db_);
        // Asked again under the write lock: another connection may have created it in between.
        find.Bind(1, environment).Bind(2, provider).Bind(3, subject);
        // Returning without Commit rolls back, which loses nothing because nothing has been
        // written yet.
        if (find.Step()) return find.ColumnText(0);
        // The account goes in before the link, whose player_id must already exist in accounts.
        const std::string playerId = InsertAccount(environment, store_ids::UnreachableCredentialHash());
        InsertLink(environment, provider, subject, playerId);
        transaction.Commit();
        return playerId;
    });
}

LinkOutcome SqliteStore::LinkIdentity(const std::string& environment, const std::string& provider,
                                      const std::string& subject, const std::string& playerId) {
    return Guarded([&] {
        // Both checks and the insert share the write lock, so no other connection can link the
        // identity or the player between them. The refusals return without Commit, having written
        // nothing.
        sqlite::Transaction transaction(*db_);
        auto owner = db_->Prepare(
            "SELECT player_id FROM linked_identities WHERE environment = ? AND provider = ? AND subject = ?");
        owner.Bind(1, environment).Bind(2, provider).Bind(3, subject);
        // The identity's owner is asked for first, so repeating a link that already exists gives
        // AlreadyLinkedHere and not PlayerHasOtherIdentity.
        if (owner.Step()) {
            return owner.ColumnText(0) == playerId ? LinkOutcome::AlreadyLinkedHere
                                                   : LinkOutcome::IdentityTakenByOther;
        }
        auto mine = db_->Prepare("SELECT 1 FROM linked_identities WHERE player_id = ? AND provider = ?");
        mine.Bind(1, playerId).Bind(2, provider);
        if (mine.Step()) return LinkOutcome::PlayerHasOtherIdentity;
        InsertLink(environment, provider, subject, playerId);
        transaction.Commit();
        return LinkOutcome::Linked;
    });
}

std::optional<int64_t> SqliteStore::PlayerRevision(const std::string& playerId) {
    return Guarded([&]() -> std::optional<int64_t> {
        // Without the column, a known player gets revision 0 and an unknown one still gets no row,
        // so PlayerExists works on older files too.
        auto select = db_->Prepare(hasRevisions_ ? "SELECT revision FROM accounts WHERE player_id = ?"
                                                 : "SELECT 0 FROM accounts WHERE player_id = ?");
        select.Bind(1, playerId);
        if (!select.Step()) return std::nullopt;
        return select.ColumnInt(0);
    });
}

// ---------------------------------------------------------------------------------------------
// Cloud values

std::map<std::string, std::string> SqliteStore::Load(const std::string& playerId,
                                                     const std::vector<std::string>& keys) {
    return Guarded([&] {
        auto select = db_->Prepare("SELECT value FROM cloud_values WHERE player_id = ? AND key = ?");
        std::map<std::string, std::string> values;
        for (const auto& key : keys) {
            select.Bind(1, playerId).Bind(2, key);
            // A key with no stored value is left out of the map, which tells it apart from a key
            // whose value is empty.
            if (select.Step()) values[key] = select.ColumnBlob(0);
            select.Reset();
        }
        return values;
    });
}

SaveOutcome SqliteStore::Save(const std::string& playerId, const std::vector<StoreEntry>& entries,
                              size_t maxKeys) {
    // Refused before anything is read: an older file opened for reading has no revisions to read.
    if (readOnly_) throw StoreError(StoreError::Kind::ReadOnly, "the database file cannot be written");
    return Guarded([&] {
        // Taken before the revision is read, so two saves cannot both claim the same next number.
        sqlite::Transaction transaction(*db_);
        SaveOutcome outcome;
        auto current = db_->Prepare("SELECT revision FROM accounts WHERE player_id = ?");
        current.Bind(1, playerId);
        // For an unknown player this stays 0, and the foreign key refuses the first value written.
        if (current.Step()) outcome.revision = current.ColumnInt(0);
        // From revision 4, all values of this save are marked 5, whatever their number.
        const int64_t revision = outcome.revision + 1;
        auto stored =
            db_->Prepare("SELECT value, revision FROM cloud_values WHERE player_id = ? AND key = ?");
        // The conflict clause updates the row in place, so it keeps its rowid and with it the
        // key's position in ListKeys.
        auto upsert = db_->Prepare(
            "INSERT INTO cloud_values (player_id, key, value, updated_at, revision) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT (player_id, key) DO UPDATE SET value = excluded.value, updated_at = "
            "excluded.updated_at, revision = excluded.revision");
        const int64_t now = Now();
        bool wrote = false;
        for (const auto& entry : entries) {
            // An entry without a base is written unconditionally; only kept entries are compared
            // with what is stored.
            if (entry.base) {
                stored.Bind(1, playerId).Bind(2, entry.key);
                const bool gives =
                    stored.Step() && !KeptEntryStands(entry, stored.ColumnBlob(0), stored.ColumnInt(1));
                stored.Reset();
                if (gives) {
                    outcome.superseded.push_back(entry.key);
                    continue;
                }
            }
            upsert.Bind(1, playerId)
                .Bind(2, entry.key)
                .BindBlob(3, entry.value)
                .Bind(4, now)
                .Bind(5, revision);
            upsert.Step();
            upsert.Reset();
            wrote = true;
        }
        // Counted after writing, because only then is it known which entries added keys. With a
        // limit of 10 and 9 keys stored, one new key and one update pass, while two new keys make
        // 11 and undo the whole save.
        if (maxKeys > 0) {
            auto count = db_->Prepare("SELECT COUNT(*) FROM cloud_values WHERE player_id = ?");
            count.Bind(1, playerId);
            count.Step();
            if (static_cast<size_t>(count.ColumnInt(0)) > maxKeys) {
                outcome.withinQuota = false;  // rolled back
                // Nothing was saved, so nothing was superseded either; revision still holds the
                // number read at the start.
                outcome.superseded.clear();
                return outcome;
            }
        }
        // When every entry gave way, or there were none, the revision stays as it was.
        if (wrote) {
            auto bump = db_->Prepare("UPDATE accounts SET revision = ? WHERE player_id = ?");
            bump.Bind(1, revision).Bind(2, playerId);
            bump.Step();
            outcome.revision = revision;
        }
        transaction.Commit();
        return outcome;
    });
}

std::vector<std::string> SqliteStore::ListKeys(const std::string& playerId) {
    return Guarded([&] {
        // rowid keeps the order in which keys were first written; an update does not move a key.
        auto select = db_->Prepare("SELECT key FROM cloud_values WHERE player_id = ? ORDER BY rowid");
        select.Bind(1, playerId);
        std::vector<std::string> keys;
        while (select.Step()) keys.push_back(select.ColumnText(0));
        // An unknown player gives an empty list, the same as a player without values.
        return keys;
    });
}

// ---------------------------------------------------------------------------------------------
// Sessions

void SqliteStore::CreateSession(const std::string& tokenHash, const StoredSession& session) {
    Guarded([&] {
        // The player must exist in accounts, and a token hash that is already stored throws
        // instead of replacing its session.
        auto insert = db_->Prepare(
            "INSERT INTO sessions (token_hash, player_id, environment, expires_at) VALUES (?, ?, ?, ?)");
        insert.Bind(1, tokenHash).Bind(2, session.playerId).Bind(3, session.environment);
        insert.Bind(4, session.expiresAt);
        insert.Step();
    });
}

// Does not look at the expiry: a session past its time is returned until it is deleted, so the
// caller must compare expiresAt.
std::optional<StoredSession> SqliteStore::FindSession(const std::string& tokenHash) {
    return Guarded([&]() -> std::optional<StoredSession> {
        auto select =
            db_->Prepare("SELECT player_id, environment, expires_at FROM sessions WHERE token_hash = ?");
        select.Bind(1, tokenHash);
        if (!select.Step()) return std::nullopt;
        return StoredSession{select.ColumnText(0), select.ColumnText(1), select.ColumnInt(2)};
    });
}

void SqliteStore::ExtendSession(const std::string& tokenHash, int64_t expiresAt) {
    Guarded([&] {
        // An unknown token hash changes no row and raises no error.
        auto update = db_->Prepare("UPDATE sessions SET expires_at = ? WHERE token_hash = ?");
        update.Bind(1, expiresAt).Bind(2, tokenHash);
        update.Step();
    });
}

void SqliteStore::DeleteSession(const std::string& tokenHash) {
    Guarded([&] {
        auto remove = db_->Prepare("DELETE FROM sessions WHERE token_hash = ?");
        remove.Bind(1, tokenHash);
        remove.Step();
    });
}

void SqliteStore::DeleteExpiredSessions(int64_t now) {
    Guarded([&] {
        // A session that expires exactly at now stays: with now 1000, 999 goes and 1000 is kept.
        // The index on expires_at spares a scan of the whole table.
        auto remove = db_->Prepare("DELETE FROM sessions WHERE expires_at < ?");
        remove.Bind(1, now);
        remove.Step();
    });
}

}  // namespace platform
