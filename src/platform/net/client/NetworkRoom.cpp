/*
 * Forwards flag changes to the client, each paired with the other flag's current value because
 * both are sent together, and looks up players; the stored flags are not touched here.
 */
#include "platform/net/client/NetworkRoom.h"

#include "platform/net/client/NetworkClient.h"

namespace platform::net {

void NetworkRoom::SetIsOpen(bool open) {
    if (client_) client_->SetRoomFlags(open, visible_);
}

void NetworkRoom::SetIsVisible(bool visible) {
    if (client_) client_->SetRoomFlags(open_, visible);
}

std::vector<Player*> NetworkRoom::Players() {
    std::vector<Player*> list;
    list.reserve(players_.size());
    for (auto& [actor, player] : players_) list.push_back(&player);
    return list;
}

Player* NetworkRoom::GetPlayer(int actorNumber) {
    auto it = players_.find(actorNumber);
    return it == players_.end() ? nullptr : &it->second;
}

}  // namespace platform::net
