/*
 * Keeps the events replayed to later joiners in the order they were added, and the byte counts
 * that limit them. Add raises the room's, the sender's and the server-wide count; EraseIf, which
 * every removal goes through, lowers the same three. The server-wide count is held by reference,
 * so clearing a room gives its bytes back to the server.
 */
#include "platform/net/server/Room.h"

#include <algorithm>

namespace platform::net {

size_t Room::CachedBytesOf(int actor) const {
    auto it = bytesBySender_.find(actor);
    return it == bytesBySender_.end() ? 0 : it->second;
}

void Room::Add(CachedEvent event) {
    const size_t size = event.message->size();
    cachedBytes_ += size;
    cachedBytesTotal_ += size;
    bytesBySender_[event.sender] += size;
    cache_.push_back(std::move(event));
}

template <class Pred>
void Room::EraseIf(Pred pred) {
    std::erase_if(cache_, [&](const CachedEvent& e) {
        if (!pred(e)) return false;
        const size_t size = e.message->size();
        cachedBytes_ -= size;
        cachedBytesTotal_ -= size;
        auto sender = bytesBySender_.find(e.sender);
        // The entry goes with the sender's last byte, so the map does not grow with players long
        // gone.
        if ((sender->second -= size) == 0) bytesBySender_.erase(sender);
        return true;
    });
}

void Room::ForgetView(int viewId) {
    EraseIf([viewId](const CachedEvent& e) { return e.viewId == viewId; });
}

const Room::CachedEvent* Room::FindCall(int viewId, const std::string& method) const {
    for (const auto& e : cache_) {
        if (!e.instantiation && e.viewId == viewId && e.method == method) return &e;
    }
    return nullptr;
}

void Room::ForgetCall(int viewId, const std::string& method) {
    bool done = false;
    EraseIf([&](const CachedEvent& e) {
        if (done || e.instantiation || e.viewId != viewId || e.method != method) return false;
        done = true;
        return true;
    });
}

void Room::ForgetActor(int actor) {
    std::vector<int> owned;
    for (const auto& [id, view] : views) {
        if (view.owner == actor) owned.push_back(id);
    }
    // The views must go first, because the filter below judges events by what is left in the map.
    // Calls others made on the player's objects go too, while calls on ids below kViewsPerActor
    // stay unless the player sent them.
    for (int id : owned) views.erase(id);
    EraseIf([&](const CachedEvent& e) {
        if (e.instantiation) return views.count(e.viewId) == 0;
        return e.sender == actor || (e.viewId >= kViewsPerActor && views.count(e.viewId) == 0);
    });
}

void Room::Clear() {
    EraseIf([](const CachedEvent&) { return true; });
}

}  // namespace platform::net
