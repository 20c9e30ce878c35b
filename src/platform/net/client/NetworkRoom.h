#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/net/client/Player.h"

namespace platform::net {

// The room this client is in. The flags are written by the master client only.
class NetworkRoom {
public:
    const std::string& Name() const { return name_; }
    int PlayerCount() const { return static_cast<int>(players_.size()); }
    int MaxPlayers() const { return maxPlayers_; }  // 0: no limit
    bool IsOpen() const { return open_; }
    bool IsVisible() const { return visible_; }
    void SetIsOpen(bool open);
    void SetIsVisible(bool visible);
    int MasterActor() const { return master_; }

    // In room order (actor numbers ascending).
    std::vector<Player*> Players();
    Player* GetPlayer(int actorNumber);

private:
    friend class NetworkClient;
    NetworkClient* client_ = nullptr;
    std::string name_;
    int maxPlayers_ = 0;
    bool open_ = true;
    bool visible_ = true;
    int master_ = 0;
    std::map<int, Player> players_;
};

}  // namespace platform::net
