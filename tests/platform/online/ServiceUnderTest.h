#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "OnlineTestUtil.h"
#include "platform/core/World.h"
#include "platform/online/OnlineServices.h"
#include "support/FakeGoogle.h"
#include "support/OnlineServerProcess.h"
#include "support/PostgresCluster.h"

namespace online_test {

// The forms the online services take for the game.
enum class ServiceKind { Embedded, ServerOnSqlite, ServerOnPostgres };

std::string NameOf(ServiceKind kind);

// The PostgreSQL cluster of this test process, started on first use.
test_support::PostgresCluster& SharedCluster();

// The online services in one of their forms, shared by the devices of a test: the embedded store
// (every device opening the one database file, as two clients of one profile do), or
// apps/onlineserver on a SQLite file or on a PostgreSQL database of the test's own cluster. Google ID
// tokens are checked against the fake provider.
class ServiceUnderTest {
public:
    ServiceUnderTest(ServiceKind kind, const test_support::FakeGoogle& google,
                     std::vector<std::string> serverArgs = {});

    // Empty when the service is up; else why it could not be started. Unavailable means the machine
    // lacks what it needs (no PostgreSQL); anything else is a failure of ours.
    const std::string& Problem() const { return problem_; }
    bool Unavailable() const { return unavailable_; }
    ServiceKind Kind() const { return kind_; }
    bool IsServer() const { return kind_ != ServiceKind::Embedded; }

    // Points a device's online services at this service (before its initialisation).
    void Attach(platform::World& device);
    // Stops the service and starts it again on the same data.
    void Restart();
    // Starts over on an empty store, as an emptied or replaced database would.
    void Replace();
    // The server on SQLite forgets every session at once, as when it lost them in a restart.
    void EndSessions();

    test_support::OnlineServerProcess& Server() { return server_; }
    // The server's options for a database (its file or its URI).
    std::vector<std::string> ServerArgs(const std::string& database) const;
    // A new, empty database for the server: a SQLite file of the service's folder or a PostgreSQL URI.
    std::string NewDatabase();
    const std::filesystem::path& Folder() const { return folder_.Path(); }

private:
    void StartServer(const std::string& database);

    ServiceKind kind_;
    const test_support::FakeGoogle& google_;
    std::vector<std::string> extraArgs_;
    DeviceFolder folder_;
    std::filesystem::path settingsFile_;
    std::filesystem::path embeddedFile_;
    std::string database_;  // the server's
    test_support::OnlineServerProcess server_;
    std::string problem_;
    bool unavailable_ = false;
};

// One run of the game on a device: its own data folder, its online services on the service.
class Device {
public:
    Device(ServiceUnderTest& service, const DeviceFolder& folder, const std::string& name = "phone");
    // Fails the test if the device's log or the server's holds the device credential or an ID token
    // this device signed in with.
    ~Device();

    platform::World& World() { return world_; }
    platform::OnlineServices& Services() { return world_.GetService<platform::OnlineServices>(); }
    template <class T>
    decltype(auto) Await(const platform::Task<T>& task) {
        return AwaitReal(world_, task);
    }
    template <class T>
    Failure FailureOf(const platform::Task<T>& task) {
        return FailureOfReal(world_, task);
    }
    void Initialize();
    void SignInAsGuest();
    void SignInWithGoogle(const std::string& idToken);
    std::map<std::string, std::string> Load(std::set<std::string> keys);
    void Save(std::map<std::string, platform::CloudValue> entries);

private:
    ServiceUnderTest& service_;
    std::filesystem::path folder_;
    std::vector<std::string> idTokens_;
    platform::World world_;
};

}  // namespace online_test
