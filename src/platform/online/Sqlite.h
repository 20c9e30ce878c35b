#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::sqlite {

// A failed SQLite call, with SQLite's own message.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Statement;

// One open database connection. Statements are prepared with '?' placeholders and every value is
// bound as a parameter, never written into the SQL text.
class Database {
public:
    // Opens or creates the file; ":memory:" opens a private in-memory database. Throws Error.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs SQL text of our own that takes no parameters (schema, pragmas, transactions).
    void Execute(const char* sql);
    Statement Prepare(const char* sql);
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
    // Clears bindings and rewinds, so the statement can run again.
    void Reset();

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Commits at Commit(); rolls back when left without it (an exception on the way).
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

}  // namespace platform::sqlite
