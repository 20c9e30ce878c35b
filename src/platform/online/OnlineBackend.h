#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/online/CloudValue.h"
#include "platform/online/OnlineErrors.h"

namespace platform {

// One request of the online-services client to the service that keeps accounts and cloud values.
struct BackendRequest {
    enum class Kind {
        Initialize,
        SignInAnonymously,
        Load,
        Save,
        ListKeys,
        SignInWithGoogle,     // idToken
        SignInWithPlayGames,  // authCode
        LinkWithGoogle,       // playerId, idToken
        LinkWithPlayGames,    // playerId, authCode
    };

    Kind kind = Kind::Initialize;
    std::string environment;
    std::string playerId;          // Load, Save, ListKeys, Link*
    std::string deviceCredential;  // SignInAnonymously; a secret, never logged
    // SignInAnonymously: the credential has signed in before, so an unknown one means lost data.
    bool knownDevice = false;
    std::string idToken;                                      // *WithGoogle; a secret, never logged
    std::string authCode;                                     // *WithPlayGames; a secret, never logged
    std::vector<std::string> keys;                            // Load
    std::vector<std::pair<std::string, CloudValue>> entries;  // Save
};

struct BackendReply {
    OnlineError error = OnlineError::None;
    std::string message;                        // why it failed
    std::string playerId;                       // SignIn*
    std::map<std::string, std::string> values;  // Load: only the keys that exist
    std::vector<std::string> keys;              // ListKeys, in the order the keys were first written

    bool Ok() const { return error == OnlineError::None; }
    static BackendReply Failure(OnlineError error, std::string message) {
        BackendReply reply;
        reply.error = error;
        reply.message = std::move(message);
        return reply;
    }
};

// The service behind the client: the embedded SQLite store by default, or the online server.
// The client sends one request at a time and waits for its answer before it sends the next, so a
// backend never sees requests out of order. Every request is answered exactly once, on the main thread:
// at once inside Send, or later from Poll.
class OnlineBackend {
public:
    using Reply = std::function<void(BackendReply)>;

    virtual ~OnlineBackend() = default;
    virtual void Send(BackendRequest request, Reply reply) = 0;
    // Called by the client once per frame, in the frame's poll step.
    virtual void Poll() {}
    // The client signed the player out; a backend with sessions ends the player's.
    virtual void SignedOut(const std::string& playerId) { (void)playerId; }
};

}  // namespace platform
