/*
 * Wraps SQLite's C interface in owning C++ objects that turn failed calls into Error. A Database
 * opens the connection, Statements prepared on it bind values, step through rows and copy columns
 * out, and a Transaction brackets several of them. Statements and transactions borrow the
 * connection, so they must be gone before the Database is. A statement that has been stepped needs
 * Reset before it is bound again.
 */
#include "platform/online/store/Sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace platform::sqlite {

namespace {
// Reads the message and code from the connection, so it must run before another SQLite call
// replaces them.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    if (!db) throw Error(what + ": out of memory", SQLITE_NOMEM);
    throw Error(what + ": " + sqlite3_errmsg(db), sqlite3_extended_errcode(db));
}
}  // namespace

bool Error::IsCorrupt() const {
    // The low byte of an extended code is its primary code: 779 (SQLITE_CORRUPT_INDEX) & 0xff is
    // 11, SQLITE_CORRUPT.
    const int primary = code_ & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool Error::IsReadOnly() const {
    const int primary = code_ & 0xff;
    // SQLITE_IOERR_WRITE is compared whole, because its low byte is the general SQLITE_IOERR,
    // which read failures share.
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || code_ == SQLITE_IOERR_WRITE ||
           code_ == SQLITE_PERM;
}

std::string FileUri(const std::string& path, const std::string& query) {
    std::string uri = "file:";
    for (char c : path) {
        // Left bare, '?' or '#' would end the path and '%' would start an escape. The name "a?b"
        // becomes "file:a%3Fb", from the halves 3 and F of byte 0x3F.
        if (c == '%' || c == '?' || c == '#') {
            static const char digits[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            uri += '%';
            uri += digits[byte >> 4];
            uri += digits[byte & 0x0f];
        } else {
            uri += c;
        }
    }
    return query.empty() ? uri : uri + "?" + query;
}

Database::Database(const std::string& path, OpenMode mode) {
    // Without SQLite's own mutex, two threads must not use this connection at the same time.
    int flags = SQLITE_OPEN_NOMUTEX;
    std::string name = path;
    switch (mode) {
        case OpenMode::ReadWriteCreate:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
        case OpenMode::ReadWrite:
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case OpenMode::ReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
        case OpenMode::ReadOnlyImmutable:
            flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
            name = FileUri(path, "immutable=1");
            break;
    }
    if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails. The message is copied before the
        // handle is closed, and it is closed here because a constructor that throws gets no
        // destructor call.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        const int code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_NOMEM;
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error("The database could not be opened: " + message, code);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
}

// sqlite3_close refuses to close while a statement is not finalized.
Database::~Database() { sqlite3_close(db_); }

void Database::Execute(const char* sql) {
    char* message = nullptr;
    // sqlite3_exec runs every statement in the text, which the multi-statement migrations need,
    // whereas a Statement holds just one.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw Error("SQL failed: " + text, sqlite3_extended_errcode(db_));
    }
}

Statement Database::Prepare(const char* sql) { return Statement(*this, sql); }

std::string Database::QueryText(const char* sql) {
    Statement statement(*this, sql);
    return statement.Step() ? statement.ColumnText(0) : std::string();
}

int64_t Database::QueryInt(const char* sql) {
    Statement statement(*this, sql);
    return statement.Step() ? statement.ColumnInt(0) : 0;
}

int Database::Changes() const { return sqlite3_changes(db_); }

Statement::Statement(Database& db, const char* sql) : db_(db.Handle()) {
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK)
        Fail(db_, "SQL could not be prepared");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// The source is left with null, so only one of the two objects finalizes the statement.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go away before Step.
    if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK) {
        Fail(db_, "A value could not be bound");
    }
    return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
    // A zero-length blob still needs a non-null pointer to be stored as a blob rather than NULL.
    static const char empty = 0;
    const char* data = bytes.empty() ? &empty : bytes.data();
    if (sqlite3_bind_blob64(stmt_, index, data, bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK) {
        Fail(db_, "A value could not be bound");
    }
    return *this;
}

Statement& Statement::Bind(int index, int64_t number) {
    if (sqlite3_bind_int64(stmt_, index, number) != SQLITE_OK) Fail(db_, "A value could not be bound");
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_, "SQL failed");
}

std::string Statement::ColumnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // Asked after the text, so the size is that of the UTF-8 form. Using it keeps embedded zero
    // bytes; a NULL column becomes an empty string.
    const int size = sqlite3_column_bytes(stmt_, column);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

std::string Statement::ColumnBlob(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string(data, static_cast<size_t>(size)) : std::string();
}

int64_t Statement::ColumnInt(int column) const { return sqlite3_column_int64(stmt_, column); }

void Statement::Reset() {
    // The result is ignored because it repeats a failure that Step has already thrown.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

Transaction::Transaction(Database& db) : db_(db) { db_.Execute("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (done_) return;
    // An exception leaving a destructor would end the program.
    try {
        db_.Execute("ROLLBACK");
    } catch (const Error&) {
        // SQLite already rolled back on its own (a failed commit or a full disk).
    }
}

void Transaction::Commit() {
    db_.Execute("COMMIT");
    // Set only after COMMIT succeeds, so a failed commit is still rolled back by the destructor.
    done_ = true;
}

}  // namespace platform::sqlite
