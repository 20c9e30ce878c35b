#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/online/OnlineBackend.h"
#include "platform/online/Sqlite.h"

namespace platform {

// The embedded backend: accounts and cloud values of every player in one SQLite database. Accounts
// are found by environment and by the SHA-256 of the device credential, so the credential itself is
// never stored here. Answers every request at once, inside Send.
class SqliteBackend : public OnlineBackend {
public:
    // Opens or creates the database file. Throws sqlite::Error when it cannot be opened or is not a
    // database of ours.
    static std::shared_ptr<SqliteBackend> Open(const std::filesystem::path& file);
    // A private database that lives as long as the backend (tests, and Worlds that keep nothing).
    static std::shared_ptr<SqliteBackend> OpenInMemory();

    explicit SqliteBackend(const std::string& path);

    void Send(BackendRequest request, Reply reply) override;

private:
    BackendReply Handle(const BackendRequest& request);
    BackendReply SignInAnonymously(const BackendRequest& request);
    BackendReply Load(const BackendRequest& request);
    BackendReply Save(const BackendRequest& request);
    BackendReply ListKeys(const BackendRequest& request);
    bool PlayerExists(const std::string& playerId);

    sqlite::Database db_;
};

}  // namespace platform
