#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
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
    // Save of values kept on the device while the service was away: the store revision each entry was
    // made against. An entry whose key changed after it gives way to the newer value.
    std::map<std::string, int64_t> bases;
    // Save: the keys whose value is a best (a decimal number): a kept one that meets a newer value
    // still stands when it is the larger.
    std::set<std::string> bestKeys;
};

struct BackendReply {
    OnlineError error = OnlineError::None;
    std::string message;                        // why it failed
    std::string playerId;                       // SignIn*
    std::map<std::string, std::string> values;  // Load: only the keys that exist
    std::vector<std::string> keys;              // ListKeys, in the order the keys were first written
    // SignIn*, Load, Save, ListKeys: the player's store revision, counted up by each save that wrote.
    int64_t revision = 0;
    std::vector<std::string> superseded;  // Save: the kept entries that gave way to newer values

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
