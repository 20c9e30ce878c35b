/*
 * Answers queries about a player from a short key/value list and passes writes on to the network
 * client. NickName and Score read through GetProperty; SetProperty hands the value to client_ and
 * leaves the list untouched, while Apply merges a set of changes into it.
 */
#include "platform/net/client/Player.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/net/client/NetworkClient.h"
#include "platform/net/client/NetworkRoom.h"

namespace platform::net {

bool Player::IsMasterClient() const {
    // A player with no client attached is never master, and neither is actor 0.
    if (!client_) return false;
    NetworkRoom* room = client_->CurrentRoom();
    return room && actor_ != 0 && room->MasterActor() == actor_;
}

const Value* Player::GetProperty(const std::string& key) const {
    for (const auto& p : properties_) {
        if (p.key == key) return &p.value;
    }
    return nullptr;
}

std::string Player::NickName() const {
    const Value* v = GetProperty(kNickNameKey);
    // A value of another type counts as unset, so a peer's mistyped property gives the default
    // instead of an exception.
    const auto* text = v ? std::get_if<std::string>(v) : nullptr;
    return text ? *text : std::string();
}

int Player::Score() const {
    const Value* v = GetProperty(kScoreKey);
    const auto* score = v ? std::get_if<int>(v) : nullptr;
    return score ? *score : 0;
}

void Player::SetProperty(const std::string& key, Value value) {
    if (!client_) return;
    if (!local_) {
        client_->GetWorld().GetLog().Error("Only the local player's properties can be set; '" + key +
                                           "' of actor " + std::to_string(actor_) + " was not changed.");
        return;
    }
    client_->SetLocalProperty(key, std::move(value));
}

void Player::Apply(const msg::Properties& changes) {
    for (const auto& change : changes) {
        auto held = std::find_if(properties_.begin(), properties_.end(),
                                 [&](const auto& p) { return p.key == change.key; });
        if (held != properties_.end()) {
            // Keys stay unique: a known key is overwritten in place, and keys absent from the
            // changes keep their values.
            held->value = change.value;
        } else {
            properties_.push_back(change);
        }
    }
}

}  // namespace platform::net
