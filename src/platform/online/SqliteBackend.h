#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/online/IdentityVerifier.h"
#include "platform/online/OnlineBackend.h"
#include "platform/online/store/AccountService.h"
#include "platform/online/store/SqliteStore.h"

namespace platform {

// The embedded backend: accounts and cloud values of every player in one SQLite database on the
// device. Accounts are found by environment and by the SHA-256 of the device credential, so the
// credential itself is never stored here. Outside identities (Google, Play Games) are linked to
// accounts by the provider's subject once the identity verifier has checked the token or code; those
// requests are answered when the verifier answers, every other one at once, inside Send.
class SqliteBackend : public OnlineBackend, public std::enable_shared_from_this<SqliteBackend> {
public:
    // Opens or creates the database file (mode 0600), reading it through once so that damage anywhere
    // in it is found now. A file in a read-only folder is opened for reading: loads work, saves are
    // refused as ReadOnly. Throws StoreError (Damaged, with the file left untouched).
    static std::shared_ptr<SqliteBackend> Open(const std::filesystem::path& file);
    // A private database that lives as long as the backend (tests, and Worlds that keep nothing).
    static std::shared_ptr<SqliteBackend> OpenInMemory();

    explicit SqliteBackend(std::unique_ptr<SqliteStore> store);

    void Send(BackendRequest request, Reply reply) override;

    // Without a verifier every outside identity is refused: nothing unchecked signs anyone in.
    void SetIdentityVerifier(std::shared_ptr<IdentityVerifier> verifier) { verifier_ = std::move(verifier); }
    bool HasIdentityVerifier() const { return verifier_ != nullptr; }
    bool IsReadOnly() const { return store_->IsReadOnly(); }

private:
    void SendIdentity(BackendRequest request, Reply reply);

    std::unique_ptr<SqliteStore> store_;
    AccountService service_;
    std::shared_ptr<IdentityVerifier> verifier_;
};

}  // namespace platform
