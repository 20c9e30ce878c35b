/*
 * Puts one online service behind the tests in one of three forms: a SQLite file opened inside the
 * game, or a server process storing in SQLite or PostgreSQL. Building a ServiceUnderTest writes
 * the settings, makes a database and starts the server, and leaves trouble in a problem text for
 * the test to check before use. Each Device is a world on a given folder, attached to the service
 * before its first call; when it goes away it searches the logs for secrets it has held.
 */
#include "ServiceUnderTest.h"

#include <fstream>

#include "platform/http/Http.h"
#include "platform/online/GoogleIdentityVerifier.h"
#include "platform/online/SqliteBackend.h"
#include "platform/online/store/Sqlite.h"
#include "support/LogMatchers.h"

namespace online_test {

using namespace platform;

std::string NameOf(ServiceKind kind) {
    switch (kind) {
        case ServiceKind::Embedded:
            return "Embedded";
        case ServiceKind::ServerOnSqlite:
            return "ServerOnSqlite";
        case ServiceKind::ServerOnPostgres:
            return "ServerOnPostgres";
    }
    return "Unknown";
}

// Made on the first call and then shared, so a run that asks for no PostgreSQL creates no cluster.
test_support::PostgresCluster& SharedCluster() {
    static test_support::PostgresCluster cluster;
    return cluster;
}

ServiceUnderTest::ServiceUnderTest(ServiceKind kind, const test_support::FakeGoogle& google,
                                   std::vector<std::string> serverArgs)
    : kind_(kind), google_(google), extraArgs_(std::move(serverArgs)) {
    settingsFile_ = folder_.Path() / "Settings.json";
    // The stream is a temporary, so the file is closed and complete before the server is told to
    // read it.
    std::ofstream(settingsFile_) << google_.Settings().dump(2);
    if (kind_ == ServiceKind::Embedded) {
        embeddedFile_ = folder_.Path() / OnlineServices::kDatabaseFile;
        return;
    }
    if (kind_ == ServiceKind::ServerOnPostgres && !SharedCluster().Running()) {
        problem_ = "no PostgreSQL for the test: " + SharedCluster().Problem();
        // Marks a missing PostgreSQL, so that a test can tell it from a service that failed to
        // start.
        unavailable_ = true;
        return;
    }
    const std::string database = NewDatabase();
    if (database.empty()) {
        problem_ = "no database for the test: " + SharedCluster().Problem();
        return;
    }
    StartServer(database);
}

std::string ServiceUnderTest::NewDatabase() {
    // One cluster serves every service of the process.
    static int databases = 0;
    const std::string name = "game" + std::to_string(++databases);
    if (kind_ == ServiceKind::ServerOnPostgres) return SharedCluster().NewDatabase(name);
    return (folder_.Path() / (name + ".db")).string();
}

std::vector<std::string> ServiceUnderTest::ServerArgs(const std::string& database) const {
    std::vector<std::string> args = {"--database",           database,    "--google-settings",
                                     settingsFile_.string(), "--threads", "4"};
    args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
    return args;
}

void ServiceUnderTest::StartServer(const std::string& database) {
    // Kept for EndSessions, which opens the same file.
    database_ = database;
    std::string error;
    if (!server_.Start(ServerArgs(database), error)) problem_ = error;
}

void ServiceUnderTest::Attach(World& device) {
    auto& services = device.GetService<OnlineServices>();
    if (IsServer()) {
        services.SetServiceUrl(server_.Url());
        return;
    }
    // Each device opens the file on its own, so what they share goes through the database.
    auto backend = SqliteBackend::Open(embeddedFile_);
    backend->SetIdentityVerifier(
        std::make_shared<GoogleIdentityVerifier>(device.GetService<Http>(), google_.Config()));
    services.UseBackend(std::move(backend));
}

void ServiceUnderTest::Restart() {
    if (!IsServer()) return;  // every device opens the file again
    std::string error;
    ASSERT_TRUE(server_.Restart(error)) << error;
}

void ServiceUnderTest::Replace() {
    if (!IsServer()) {
        std::error_code error;
        // SQLite may leave a write-ahead log and its index beside the file; left there, they would
        // belong to a database that is gone.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(embeddedFile_.string() + suffix, error);
        }
        return;
    }
    // On the same address: the devices know the service by it.
    std::string error;
    database_ = NewDatabase();
    const bool started = server_.Restart(ServerArgs(database_), error);
    ASSERT_TRUE(started) << error;
}

void ServiceUnderTest::EndSessions() {
    ASSERT_EQ(kind_, ServiceKind::ServerOnSqlite);
    // Removes the rows behind the running server's back: the devices keep their tokens, which no
    // longer match a session. The connection closes with the statement.
    sqlite::Database(database_).Execute("DELETE FROM sessions");
}

Device::Device(ServiceUnderTest& service, const DeviceFolder& folder, const std::string& name)
    : service_(service),
      folder_(folder.Path()),
      world_([&] {
          WorldConfig config = test_support::QuietConfig(name);
          // The data path is the given folder, so two devices built on it one after the other act
          // as the same phone.
          config.persistentDataPath = folder.Path();
          return config;
      }()) {
    service.Attach(world_);
}

Device::~Device() {
    std::vector<std::string> secrets = idTokens_;
    // One credential file per service address, and any set aside: the first line of each is a secret.
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop and not an exception
    // out of a destructor.
    for (const auto& file : std::filesystem::directory_iterator(folder_, error)) {
        if (file.path().filename().string().rfind(OnlineServices::kCredentialFile, 0) != 0) continue;
        std::ifstream credential(file.path());
        std::string secret;
        if (std::getline(credential, secret)) secrets.push_back(secret);
    }
    test_support::ExpectNoSecretLogged(world_.GetLog(), secrets);
    if (!service_.IsServer()) return;
    for (const auto& line : service_.Server().Lines()) {
        for (const auto& held : secrets) {
            // An empty string is found in every line, so it is left out.
            if (!held.empty() && line.find(held) != std::string::npos) {
                ADD_FAILURE() << "a line of the online server's log holds a secret: " << line.substr(0, 120);
            }
        }
    }
}

void Device::Initialize() { Await(Services().InitializeAsync()); }

void Device::SignInAsGuest() {
    if (!Services().IsInitialized()) Initialize();
    Await(Services().SignInAnonymouslyAsync());
    ASSERT_TRUE(Services().IsSignedIn());
}

void Device::SignInWithGoogle(const std::string& idToken) {
    // Noted before the sign-in, so a token that is refused is searched for as well.
    idTokens_.push_back(idToken);
    if (!Services().IsInitialized()) Initialize();
    Await(Services().SignInWithGoogleAsync(idToken));
    ASSERT_TRUE(Services().IsSignedIn());
}

std::map<std::string, std::string> Device::Load(std::set<std::string> keys) {
    return Await(Services().LoadAsync(std::move(keys)));
}

void Device::Save(std::map<std::string, CloudValue> entries) {
    Await(Services().ForceSaveAsync(std::move(entries)));
}

}  // namespace online_test
