#pragma once

#include <string>

#include "platform/core/Value.h"
#include "platform/net/protocol/Messages.h"

namespace platform::net {

class NetworkClient;

// A player of the current room as this client sees it, or the local player outside a room. Only the
// local player's properties can be written; they reach the others through the room.
class Player {
public:
    static constexpr const char* kScoreKey = "score";
    static constexpr const char* kNickNameKey = "nickname";

    int ActorNumber() const { return actor_; }
    const std::string& UserId() const { return userId_; }
    bool IsLocal() const { return local_; }
    bool IsMasterClient() const;

    // "" until set.
    std::string NickName() const;
    int Score() const;
    const Value* GetProperty(const std::string& key) const;

    // Local player only; others log an error and change nothing.
    void SetNickName(const std::string& nickName) { SetProperty(kNickNameKey, nickName); }
    void SetScore(int score) { SetProperty(kScoreKey, score); }
    void AddScore(int delta) { SetScore(Score() + delta); }
    void SetProperty(const std::string& key, Value value);

    const msg::Properties& Properties() const { return properties_; }

private:
    friend class NetworkClient;
    void Apply(const msg::Properties& changes);

    NetworkClient* client_ = nullptr;
    int actor_ = 0;
    std::string userId_;
    bool local_ = false;
    msg::Properties properties_;
};

}  // namespace platform::net
