#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/protocol/Messages.h"
#include "platform/net/server/LobbyDirectory.h"

namespace platform::net {

// One room's state on the server: its actors, its master, its live network views and the events
// replayed to later joiners. Rooms share nothing with each other.
class Room {
public:
    struct Actor {
        ConnectionId connection = 0;
        std::string userId;
        msg::Properties properties;
    };
    struct View {
        int owner = 0;    // actor number, 0 for a room object
        int creator = 0;  // who instantiated it
    };
    // An instantiation or a buffered call, kept encoded so that a replay costs no work.
    struct CachedEvent {
        int viewId = 0;
        int sender = 0;
        bool instantiation = false;
        std::string method;
        SharedBytes message;
    };

    std::string name;
    std::string lobby;
    int maxPlayers = 0;
    bool open = true;
    bool visible = true;
    uint64_t order = 0;

    std::map<int, Actor> actors;  // by actor number: the room's player order
    int master = 0;
    int nextActor = 1;
    std::unordered_map<int, View> views;
    std::vector<CachedEvent> cache;
    bool cacheFullWarned = false;

    RoomListing Listing() const {
        return RoomListing{name, lobby, static_cast<int>(actors.size()), maxPlayers, open, visible, order};
    }
    bool Controls(int actor, const View& view) const {
        return view.owner == actor || (view.owner == 0 && actor == master);
    }
    // Drops every cached event of a view (it was destroyed).
    void ForgetView(int viewId) {
        std::erase_if(cache, [viewId](const CachedEvent& e) { return e.viewId == viewId; });
    }
    // A buffered call that replaces the earlier one of the same method on the same view.
    void ForgetCall(int viewId, const std::string& method) {
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            if (!it->instantiation && it->viewId == viewId && it->method == method) {
                cache.erase(it);
                return;
            }
        }
    }
    msg::PlayerRecord Record(int actor) const {
        const Actor& a = actors.at(actor);
        return msg::PlayerRecord{actor, a.userId, a.properties};
    }
};

}  // namespace platform::net
