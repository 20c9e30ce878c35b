#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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
// A session that the service has ended (it lapsed, or the service lost it) is renewed by signing in
// again the same way, with the device credential or with the Google ID token while it is still valid,
// and the refused request goes out again. When that cannot be done the request fails as
// SessionExpired, and saves are kept for the player's next sign-in.
//
// A save that cannot reach the service (no answer, or the service is down or busy) is kept on the
// device and answered as failed with a message that says so; kept saves go out, oldest first, before
// any later request of their player and every few seconds while the service is away, also in a later
// run once the player has signed in again. A request of a player whose kept saves cannot be sent yet
// fails without reaching the service, so no load is answered without the saves issued before it.
// A kept value gives way to one saved elsewhere after the store revision it was made against (a best
// keeps the larger number); that is logged.
class HttpBackend : public OnlineBackend, public std::enable_shared_from_this<HttpBackend> {
public:
    static constexpr double kRequestTimeoutSeconds = 10.0;
    static constexpr double kFirstRetrySeconds = 1.0;
    static constexpr double kLongestRetrySeconds = 30.0;
    // A Google ID token signs in again only while it has at least this long left, so that it does not
    // lapse on its way.
    static constexpr int64_t kIdTokenMarginSeconds = 10;

    // `serviceUrl` is the server's base address ("https://host:port"); kept saves live in `pendingFile`.
    HttpBackend(Http& http, Log& log, std::string serviceUrl, std::filesystem::path pendingFile);

    void Send(BackendRequest request, Reply reply) override;
    void Poll() override;
    void SignedOut(const std::string& playerId) override;

    size_t KeptSaves() const { return pending_.Count(); }

private:
    // What the client holds for a player signed in on this device.
    struct Player {
        std::string session;                 // the session token, empty once it ended (a secret)
        std::optional<BackendRequest> road;  // the sign-in that gave it, to sign in again (secrets)
        int64_t seen = 0;                    // the player's store revision in the latest answer
    };
    struct Current {
        BackendRequest request;
        Reply reply;
        bool flushFailed = false;
        bool signedInAgain = false;  // a new session was asked for it already
    };
    using Done = std::function<void(long status, const std::string& body, bool reached)>;

    void Pump();
    void PumpCurrent();
    // Asks for a new session the way the player signed in; `then` runs with whether it was given.
    void SignInAgain(const std::string& playerId, std::function<void(bool)> then);
    // Sends the oldest kept save of the player; `then` runs with whether it went through.
    void SendKept(const std::string& playerId, std::function<void(bool sent)> then);
    void SendCurrent();
    void Answered(Current current, long status, const std::string& answer);
    // Keeps a save on the device for later, made against the player's latest revision.
    void Keep(const BackendRequest& request);
    // Answers the current request without the service, after its player's kept saves failed to go.
    void AnswerOffline(const std::string& why);
    // Answers the current request of a player whose session ended and cannot be renewed.
    void AnswerSessionEnded();
    // `background`: nobody waits for the answer, so an unreachable service is logged here.
    void Post(const std::string& path, const std::string& playerId, const std::string& body, Done done,
              bool background = false);
    void NoteUnreachable(bool log);
    void NoteReached();
    void NoteSeen(const std::string& playerId, int64_t revision);
    Player* Find(const std::string& playerId);

    Http& http_;
    Log& log_;
    std::string serviceUrl_;
    PendingSaves pending_;
    std::map<std::string, Player> players_;
    std::optional<Current> current_;
    bool inFlight_ = false;
    double retryDelay_ = kFirstRetrySeconds;
    double nextRetryAt_ = 0.0;
    bool warnedUnreachable_ = false;
    std::string lastUnreachable_;
};

}  // namespace platform
