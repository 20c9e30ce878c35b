#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/online/IdentityVerifier.h"
#include "platform/online/OnlineBackend.h"
#include "platform/online/Sqlite.h"

namespace platform {

// The embedded backend: accounts and cloud values of every player in one SQLite database. Accounts
// are found by environment and by the SHA-256 of the device credential, so the credential itself is
// never stored here. Outside identities (Google, Play Games) are linked to accounts by the provider's
// subject once the identity verifier has checked the token or code; those requests are answered when
// the verifier answers, every other one at once, inside Send.
class SqliteBackend : public OnlineBackend, public std::enable_shared_from_this<SqliteBackend> {
public:
    // Opens or creates the database file. Throws sqlite::Error when it cannot be opened or is not a
    // database of ours.
    static std::shared_ptr<SqliteBackend> Open(const std::filesystem::path& file);
    // A private database that lives as long as the backend (tests, and Worlds that keep nothing).
    static std::shared_ptr<SqliteBackend> OpenInMemory();

    explicit SqliteBackend(const std::string& path);

    void Send(BackendRequest request, Reply reply) override;

    // Without a verifier every outside identity is refused: nothing unchecked signs anyone in.
    void SetIdentityVerifier(std::shared_ptr<IdentityVerifier> verifier) { verifier_ = std::move(verifier); }
    bool HasIdentityVerifier() const { return verifier_ != nullptr; }

private:
    void SendIdentity(BackendRequest request, Reply reply);
    BackendReply Guarded(const std::function<BackendReply()>& handle);
    BackendReply SignInWithIdentity(const BackendRequest& request, const VerifiedIdentity& identity);
    BackendReply LinkIdentity(const BackendRequest& request, const VerifiedIdentity& identity);
    std::string CreateAccount(const std::string& environment, const std::string& credentialHash);
    BackendReply Handle(const BackendRequest& request);
    BackendReply SignInAnonymously(const BackendRequest& request);
    BackendReply Load(const BackendRequest& request);
    BackendReply Save(const BackendRequest& request);
    BackendReply ListKeys(const BackendRequest& request);
    bool PlayerExists(const std::string& playerId);

    sqlite::Database db_;
    std::shared_ptr<IdentityVerifier> verifier_;
};

}  // namespace platform
