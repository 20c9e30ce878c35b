#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "RateLimiter.h"
#include "ServerIdentity.h"
#include "StorePool.h"
#include "platform/online/OnlineBackend.h"
#include "platform/online/store/AccountService.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

class ServerLog;

struct ServerSettings {
    static constexpr int kDefaultPort = 7380;

    std::string address = "127.0.0.1";
    int port = kDefaultPort;  // 0: any free port (the log line names it)
    // A SQLite file, or a PostgreSQL connection URI ("postgresql://...").
    std::string database = "onlineserver.db";
    std::string certificateFile;  // both set: HTTPS
    std::string keyFile;
    std::string googleSettingsFile;      // the sign-in settings (client id, issuer, key set address)
    int threads = 32;                    // connections served at once
    int64_t sessionSeconds = 24 * 3600;  // renewed when used in its second half
    size_t maxBodyBytes = 8 * 1024 * 1024;
    platform::CloudQuota quota{64, 1000, platform::CloudLimits::kMaxValueBytes};
    double requestsPerSecond = 20.0;  // per player; sign-ins per address
    double burst = 40.0;

    bool UsesPostgres() const;
};

// The online services as an HTTP(S) service: the JSON API of OnlineWire.h over the account store,
// with sessions, identity checks, limits and the order of each player's requests.
//
// Each player's requests are served one at a time, in the order they arrive, so a load sees every
// save acknowledged before it; a save is acknowledged once its transaction is committed, so a server
// killed at any moment keeps every acknowledged save and none half-written.
class OnlineServer {
public:
    OnlineServer(ServerSettings settings, ServerLog& log);
    ~OnlineServer();

    // Opens the database (creating or migrating its schema) and binds the port. False with the
    // reason in `error`.
    bool Start(std::string& error);
    int Port() const { return port_; }
    std::string Origin() const;
    // Serves until Stop (from another thread).
    void Run();
    void Stop();

private:
    struct Answer {
        int status = 200;
        nlohmann::json body = nlohmann::json::object();
    };

    void Route(const char* path, platform::BackendRequest::Kind kind);
    Answer Serve(platform::BackendRequest::Kind kind, const httplib::Request& http);
    Answer SignOut(const httplib::Request& http);
    // The session of the request's bearer token, renewed when it is in its second half.
    std::optional<platform::StoredSession> SessionOf(const httplib::Request& http, std::string& tokenHash);
    std::optional<platform::VerifiedIdentity> Verify(const platform::BackendRequest& request,
                                                     std::string& error);
    Answer SignedIn(const platform::BackendRequest& request, const platform::BackendReply& reply);
    Answer Refused(platform::OnlineError error, const std::string& message, const httplib::Request& http);
    // A caller over its share of requests: HTTP 429, worth trying again shortly.
    Answer TooMany(const std::string& message, const httplib::Request& http);
    std::mutex& LockOf(const std::string& playerId);
    void SweepSessions();

    ServerSettings settings_;
    ServerLog& log_;
    std::unique_ptr<StorePool> stores_;
    std::unique_ptr<ServerIdentity> identity_;
    std::unique_ptr<httplib::Server> http_;
    RateLimiter playerLimit_;
    RateLimiter addressLimit_;
    std::array<std::mutex, 64> playerLocks_;
    std::atomic<int64_t> nextSweep_{0};
    int port_ = 0;
};
