#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::sqlite {

// A failed SQLite call, with SQLite's own message and its extended result code.
class Error : public std::runtime_error {
public:
    Error(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
    int Code() const { return code_; }
    // The file is not a database or is damaged.
    bool IsCorrupt() const;
    // The file or its folder cannot be written.
    bool IsReadOnly() const;

private:
    int code_;
};

class Statement;

enum class OpenMode {
    ReadWriteCreate,
    ReadWrite,
    // Reads only; fails at the first read when the journal files cannot be opened.
    ReadOnly,
    // Reads only, without journal files or locks: for a file in a folder nobody can write.
    ReadOnlyImmutable,
};

// One open database connection. Statements are prepared with '?' placeholders and every value is
// bound as a parameter, never written into the SQL text. Waits up to `busyMilliseconds` for a lock
// held by another connection before a call fails as busy.
class Database {
public:
    static constexpr int kBusyMilliseconds = 5000;

    // Opens the file; ":memory:" opens a private in-memory database. Throws Error.
    explicit Database(const std::string& path, OpenMode mode = OpenMode::ReadWriteCreate);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs SQL text of our own that takes no parameters (schema, pragmas, transactions).
    void Execute(const char* sql);
    Statement Prepare(const char* sql);
    // The first column of the first row of SQL of our own, as text (a pragma's answer).
    std::string QueryText(const char* sql);
    int64_t QueryInt(const char* sql);
    // Rows changed by the last statement.
    int Changes() const;
    sqlite3* Handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    // Parameters are numbered from 1.
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, std::string_view bytes);
    Statement& Bind(int index, int64_t number);

    // Steps once: true while a row is ready, false when done. Throws Error.
    bool Step();
    std::string ColumnText(int column) const;
    std::string ColumnBlob(int column) const;
    int64_t ColumnInt(int column) const;
    // Clears bindings and rewinds, so the statement can run again.
    void Reset();

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Commits at Commit(); rolls back when left without it (an exception on the way). Takes the write
// lock at once, so two writers queue on the busy timeout instead of failing half-way.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Database& db_;
    bool done_ = false;
};

// A file name as an SQLite URI ("file:...") with the given query, for modes that need one.
std::string FileUri(const std::string& path, const std::string& query);

}  // namespace platform::sqlite
