#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/online/store/AccountStore.h"
#include "platform/online/store/Sqlite.h"

namespace platform {

// The account store on one SQLite file (or in memory). The schema is created and brought up to date
// when the file is opened; its version is the file's user_version.
class SqliteStore : public AccountStore {
public:
    static constexpr int kSchemaVersion = 3;

    struct Options {
        // Reads every page once at opening, so damage anywhere in the file is found before any
        // request (a device's small file; a server's large one is left to fail where it is read).
        bool checkIntegrity = false;
    };

    // Opens the file, creating it with mode 0600 when missing. A file in a folder that cannot be
    // written is opened for reading only (IsReadOnly), and writes then fail as ReadOnly. Throws
    // StoreError: Damaged for a file that is damaged, not a database or made by a newer version.
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& file, Options options);
    static std::unique_ptr<SqliteStore> OpenInMemory();

    bool IsReadOnly() const { return readOnly_; }

    std::optional<std::string> FindDevicePlayer(const std::string& environment,
                                                const std::string& credentialHash) override;
    std::string CreateDevicePlayer(const std::string& environment,
                                   const std::string& credentialHash) override;
    std::string FindOrCreateIdentityPlayer(const std::string& environment, const std::string& provider,
                                           const std::string& subject) override;
    LinkOutcome LinkIdentity(const std::string& environment, const std::string& provider,
                             const std::string& subject, const std::string& playerId) override;
    std::optional<int64_t> PlayerRevision(const std::string& playerId) override;

    std::map<std::string, std::string> Load(const std::string& playerId,
                                            const std::vector<std::string>& keys) override;
    SaveOutcome Save(const std::string& playerId, const std::vector<StoreEntry>& entries,
                     size_t maxKeys) override;
    std::vector<std::string> ListKeys(const std::string& playerId) override;

    void CreateSession(const std::string& tokenHash, const StoredSession& session) override;
    std::optional<StoredSession> FindSession(const std::string& tokenHash) override;
    void ExtendSession(const std::string& tokenHash, int64_t expiresAt) override;
    void DeleteSession(const std::string& tokenHash) override;
    void DeleteExpiredSessions(int64_t now) override;

private:
    SqliteStore(std::unique_ptr<sqlite::Database> db, bool readOnly);
    void Migrate();
    std::string InsertAccount(const std::string& environment, const std::string& credentialHash);
    void InsertLink(const std::string& environment, const std::string& provider, const std::string& subject,
                    const std::string& playerId);
    // Runs a call, turning SQLite's failures into StoreError.
    template <class F>
    auto Guarded(F&& call) -> decltype(call());

    std::unique_ptr<sqlite::Database> db_;
    bool readOnly_ = false;
    // A read-only file of an older schema has no revisions: it reads as revision 0.
    bool hasRevisions_ = true;
};

}  // namespace platform
