#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/online/store/AccountStore.h"

struct pg_conn;
struct pg_result;

// The account store on PostgreSQL, for a hosted service: one connection per store. Every value is
// sent as a parameter of PQexecParams (cloud values in binary), never written into the SQL text. A
// connection that broke is opened again by the next call.
class PostgresStore : public platform::AccountStore {
public:
    static constexpr int kSchemaVersion = 3;

    // Connects with a libpq connection URI ("postgresql://user@host:port/database"). Throws
    // StoreError (Unavailable) when the server cannot be reached.
    explicit PostgresStore(const std::string& uri);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    // Creates the schema or brings it up to date, under a lock that makes servers starting together
    // wait for each other. Throws StoreError: Damaged for a schema newer than this server's.
    void Migrate();

    std::optional<std::string> FindDevicePlayer(const std::string& environment,
                                                const std::string& credentialHash) override;
    std::string CreateDevicePlayer(const std::string& environment,
                                   const std::string& credentialHash) override;
    std::string FindOrCreateIdentityPlayer(const std::string& environment, const std::string& provider,
                                           const std::string& subject) override;
    platform::LinkOutcome LinkIdentity(const std::string& environment, const std::string& provider,
                                       const std::string& subject, const std::string& playerId) override;
    std::optional<int64_t> PlayerRevision(const std::string& playerId) override;

    std::map<std::string, std::string> Load(const std::string& playerId,
                                            const std::vector<std::string>& keys) override;
    platform::SaveOutcome Save(const std::string& playerId, const std::vector<platform::StoreEntry>& entries,
                               size_t maxKeys) override;
    std::vector<std::string> ListKeys(const std::string& playerId) override;

    void CreateSession(const std::string& tokenHash, const platform::StoredSession& session) override;
    std::optional<platform::StoredSession> FindSession(const std::string& tokenHash) override;
    void ExtendSession(const std::string& tokenHash, int64_t expiresAt) override;
    void DeleteSession(const std::string& tokenHash) override;
    void DeleteExpiredSessions(int64_t now) override;

private:
    struct Param {
        Param(std::string text) : value(std::move(text)) {}
        Param(const char* text) : value(text) {}
        Param(int64_t number) : value(std::to_string(number)) {}
        static Param Bytes(std::string bytes) {
            Param param(std::move(bytes));
            param.binary = true;
            return param;
        }
        std::string value;
        bool binary = false;
    };
    struct ResultDeleter {
        void operator()(pg_result* result) const;
    };
    using Result = std::unique_ptr<pg_result, ResultDeleter>;
    class Transaction;

    // Runs one statement; rows come back as text, or as raw bytes with `binaryResult`. Throws
    // StoreError.
    Result Exec(const char* sql, const std::vector<Param>& params = {}, bool binaryResult = false);
    // The result of a statement, or its failure as a StoreError.
    Result Checked(Result result);
    // Runs SQL text of our own that takes no parameters and may hold several statements.
    void ExecScript(const char* sql);
    static std::string Text(const Result& result, int row, int column);
    static int Rows(const Result& result);
    static int Changed(const Result& result);
    void EnsureConnected();
    std::string InsertAccount(const std::string& environment, const std::string& credentialHash);

    std::string uri_;
    pg_conn* conn_ = nullptr;
};
