#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/online/OnlineBackend.h"
#include "platform/online/PendingSaves.h"

namespace platform {

class Http;
class Log;

// The client of the online server (apps/onlineserver): each request goes out as the JSON call of
// OnlineWire.h over the World's HTTP client, with the session token its sign-in gave.
//
// A save that cannot reach the service (no answer, or the service is down or busy) is kept on the
// device and answered as failed with a message that says so; kept saves go out, oldest first, before
// any later request of their player and every few seconds while the service is away, also in a later
// run once the player has signed in again. A request of a player whose kept saves cannot be sent yet
// fails without reaching the service, so no load is answered without the saves issued before it.
class HttpBackend : public OnlineBackend, public std::enable_shared_from_this<HttpBackend> {
public:
    static constexpr double kRequestTimeoutSeconds = 10.0;
    static constexpr double kFirstRetrySeconds = 1.0;
    static constexpr double kLongestRetrySeconds = 30.0;

    // `serviceUrl` is the server's base address ("https://host:port"); kept saves live in `pendingFile`.
    HttpBackend(Http& http, Log& log, std::string serviceUrl, std::filesystem::path pendingFile);

    void Send(BackendRequest request, Reply reply) override;
    void Poll() override;
    void SignedOut(const std::string& playerId) override;

    size_t KeptSaves() const { return pending_.Count(); }

private:
    struct Current {
        BackendRequest request;
        Reply reply;
        bool flushFailed = false;
    };

    void Pump();
    // Sends the oldest kept save of the player; `then` runs with whether it went through.
    void SendKept(const std::string& playerId, std::function<void(bool sent)> then);
    void SendCurrent();
    // Answers the current request without the service, after its player's kept saves failed to go.
    void AnswerOffline(const std::string& why);
    void Post(const std::string& path, const std::string& playerId, const std::string& body,
              std::function<void(long status, const std::string& body, bool reached)> done);
    void NoteUnreachable();
    void NoteReached();

    Http& http_;
    Log& log_;
    std::string serviceUrl_;
    PendingSaves pending_;
    std::map<std::string, std::string> sessions_;  // player id -> session token (secrets, never logged)
    std::optional<Current> current_;
    bool inFlight_ = false;
    double retryDelay_ = kFirstRetrySeconds;
    double nextRetryAt_ = 0.0;
    std::string lastUnreachable_;
};

}  // namespace platform
