#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/protocol/Messages.h"
#include "platform/net/server/LobbyDirectory.h"

namespace platform::net {

// One room's state on the server: its actors, its master, its live network views and the events
// replayed to later joiners. Rooms share nothing with each other but the server's count of cached
// bytes, which bounds the memory of every room together.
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

    // `cachedBytesTotal` counts the cached bytes of every room of the server.
    explicit Room(size_t& cachedBytesTotal) : cachedBytesTotal_(cachedBytesTotal) {}
    ~Room() { Clear(); }
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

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
    bool cacheLimitLogged = false;  // the room says once that it reached a limit

    RoomListing Listing() const {
        return RoomListing{name, lobby, static_cast<int>(actors.size()), maxPlayers, open, visible, order};
    }
    bool Controls(int actor, const View& view) const {
        return view.owner == actor || (view.owner == 0 && actor == master);
    }
    msg::PlayerRecord Record(int actor) const {
        const Actor& a = actors.at(actor);
        return msg::PlayerRecord{actor, a.userId, a.properties};
    }

    // ---- the cache of events for later joiners ----
    const std::vector<CachedEvent>& Cache() const { return cache_; }
    size_t CachedBytes() const { return cachedBytes_; }
    // What `actor` has put in the cache, in bytes.
    size_t CachedBytesOf(int actor) const;
    void Add(CachedEvent event);
    // Drops every cached event of a view (it was destroyed).
    void ForgetView(int viewId);
    // The buffered call of `method` on `viewId` that a replacing call takes the place of.
    const CachedEvent* FindCall(int viewId, const std::string& method) const;
    void ForgetCall(int viewId, const std::string& method);
    // A player left: its buffered calls go, and so do its objects' events (room objects stay).
    void ForgetActor(int actor);

private:
    template <class Pred>
    void EraseIf(Pred pred);
    void Clear();

    std::vector<CachedEvent> cache_;
    size_t cachedBytes_ = 0;
    std::unordered_map<int, size_t> bytesBySender_;
    size_t& cachedBytesTotal_;
};

}  // namespace platform::net
