// The room server's relay: network views, remote calls, the cache for later joiners and streams.
#include <cmath>
#include <cstring>

#include "platform/net/server/RoomServer.h"

namespace platform::net {

// Tells whether `bytes` more fit the cache; if not, it logs once per room and sends the client a
// refusal each time. `replaced` is the event about to go, so its size is taken off first: with 900
// bytes cached, 100 replaced and 150 new, 950 is held against the limit. Nothing is added here;
// the caller does that after a true.
bool RoomServer::CacheHasRoom(Connection& c, const Room& room, size_t bytes,
                              const Room::CachedEvent* replaced, int instantiatedView) {
    const auto& limits = config_.limits;
    const size_t freed = replaced ? replaced->message->size() : 0;
    // A replaced call may be another player's; it then frees space in the room but none of this
    // player's share.
    const size_t freedOwn = replaced && replaced->sender == c.actor ? freed : 0;
    std::string why;
    if (room.Cache().size() + (replaced ? 0 : 1) > limits.maxCachedEventsPerRoom) {
        why = "a room keeps at most " + std::to_string(limits.maxCachedEventsPerRoom) + " events";
    } else if (room.CachedBytes() - freed + bytes > limits.maxCachedBytesPerRoom) {
        why = "a room keeps at most " + std::to_string(limits.maxCachedBytesPerRoom) + " bytes of them";
    } else if (room.CachedBytesOf(c.actor) - freedOwn + bytes > limits.maxCachedBytesPerPlayer) {
        why = "a player's share of them is " + std::to_string(limits.maxCachedBytesPerPlayer) + " bytes";
    } else if (cachedBytesTotal_ - freed + bytes > limits.maxCachedBytesTotal) {
        why = "the server keeps no more of them for any room";
    }
    if (why.empty()) return true;
    if (!room.cacheLimitLogged) {
        const_cast<Room&>(room).cacheLimitLogged = true;
        log_.Warning("Room '" + room.name + "' reached a limit of its objects and buffered calls: " + why +
                     "; requests beyond it are refused.");
    }
    const std::string refusal =
        "The room '" + room.name + "' keeps no more objects or buffered calls: " + why + ".";
    Send(c.id, msg::Refused{ErrorCode::LimitReached, refusal, instantiatedView});
    return false;
}

void RoomServer::Handle(Connection& c, msg::Instantiate& m) {
    if (!InRoom(c, "network instantiation")) return;
    Room& room = *c.room;
    // Ids are split into blocks of kViewsPerActor, one per actor. Were a block 1000 ids, actor 2
    // could use 2001 to 2999, and 2000 itself would be refused.
    const bool ownId = m.viewId / kViewsPerActor == c.actor && m.viewId % kViewsPerActor != 0;
    if (!config_.registry.templates.count(m.templateName)) {
        // The name comes from the client and is in no registry, so the refusal quotes at most 64
        // characters of it.
        Refuse(c, ErrorCode::NotAllowed,
               "The template '" + m.templateName.substr(0, 64) +
                   "' is not registered for network instantiation.",
               m.viewId);
        return;
    }
    if (!ownId) {
        Refuse(c, ErrorCode::NotAllowed,
               "The view id " + std::to_string(m.viewId) + " is not actor " + std::to_string(c.actor) +
                   "'s to allocate.",
               m.viewId);
        return;
    }
    if (room.views.count(m.viewId)) {
        Refuse(c, ErrorCode::InvalidRequest, "The view id " + std::to_string(m.viewId) + " is in use.",
               m.viewId);
        return;
    }
    if (m.roomObject && room.master != c.actor) {
        Refuse(c, ErrorCode::NotAllowed, "Only the master client instantiates room objects.", m.viewId);
        return;
    }
    const int owner = m.roomObject ? 0 : c.actor;
    // Encoded before the check, because the encoded size is what the cache counts. The view is
    // entered only after the check, so a refusal leaves the room's views and cache as they were.
    auto bytes = Share(msg::Instantiated{c.actor, m.viewId, m.templateName, m.position, m.rotation, owner});
    if (!CacheHasRoom(c, room, bytes->size(), nullptr, m.viewId)) return;
    room.views.emplace(m.viewId, Room::View{owner, c.actor});
    room.Add(Room::CachedEvent{m.viewId, c.actor, true, {}, bytes});
    // The sender made its copy already; its own copy of the message tells it the room kept the object.
    Broadcast(room, bytes);
}

void RoomServer::Handle(Connection& c, msg::DestroyView& m) {
    if (!InRoom(c, "network destroy")) return;
    Room& room = *c.room;
    auto it = room.views.find(m.viewId);
    if (it == room.views.end()) {
        Refuse(c, ErrorCode::InvalidRequest,
               "No network object has the view id " + std::to_string(m.viewId) + ".");
        return;
    }
    if (!room.Controls(c.actor, it->second)) {
        Refuse(c, ErrorCode::NotAllowed,
               "Only the owner (or the master, for room objects) destroys view " + std::to_string(m.viewId) +
                   ".");
        return;
    }
    room.views.erase(it);
    // The instantiation and the buffered calls go together; otherwise a later joiner would be sent
    // an object that no longer exists.
    room.ForgetView(m.viewId);
    Broadcast(room, Share(msg::ViewDestroyed{m.viewId}), c.actor);
}

void RoomServer::Handle(Connection& c, msg::Call& m) {
    if (!InRoom(c, "remote call")) return;
    Room& room = *c.room;
    const auto& limits = config_.limits;
    if (!config_.registry.methods.count(m.method)) {
        Refuse(c, ErrorCode::NotAllowed,
               "The method '" + m.method.substr(0, 64) + "' is not registered for remote calls.");
        return;
    }
    if (m.args.size() > limits.maxCallArguments) {
        Refuse(c, ErrorCode::InvalidRequest, "The call '" + m.method + "' has too many arguments.");
        return;
    }
    for (const auto& arg : m.args) {
        if (auto* text = std::get_if<std::string>(&arg); text && text->size() > limits.maxCallTextLength) {
            Refuse(c, ErrorCode::InvalidRequest, "A text argument of '" + m.method + "' is too long.");
            return;
        }
    }
    // Ids below kViewsPerActor are scene views, which are valid without an entry in the room's
    // views; higher ones must be live.
    if (m.viewId <= 0 || (m.viewId >= kViewsPerActor && !room.views.count(m.viewId))) {
        Refuse(c, ErrorCode::InvalidRequest,
               "The call '" + m.method + "' names the unknown view " + std::to_string(m.viewId) + ".");
        return;
    }
    if (m.target != CallTarget::All && m.target != CallTarget::AllBuffered &&
        m.target != CallTarget::AllBufferedReplace) {
        Refuse(c, ErrorCode::InvalidRequest, "The call '" + m.method + "' has an unknown target.");
        return;
    }
    // The sender is taken from the connection, not from the message. The arguments are moved out
    // here, so m.args must not be read below.
    auto bytes = Share(msg::Called{c.actor, m.viewId, m.method, std::move(m.args)});
    if (m.target != CallTarget::All) {
        // A buffered call the room cannot keep is refused whole, so that every client, later joiners
        // too, sees the same calls.
        const bool replacing = m.target == CallTarget::AllBufferedReplace;
        // The pointer goes into the cache's vector, which ForgetCall changes, so it must not be
        // followed after the removal. FindCall and ForgetCall both take the first match, so the
        // call measured is the call removed.
        const Room::CachedEvent* replaced = replacing ? room.FindCall(m.viewId, m.method) : nullptr;
        if (!CacheHasRoom(c, room, bytes->size(), replaced)) return;
        if (replaced) room.ForgetCall(m.viewId, m.method);
        // The new call goes to the end of the cache, so a replay has it after everything cached
        // before, not in the old one's place.
        room.Add(Room::CachedEvent{m.viewId, c.actor, false, m.method, bytes});
    }
    Broadcast(room, bytes);
}

void RoomServer::Handle(Connection& c, msg::Sync& m) {
    // Encoded again so that it passes the same checks, on the same layout, as any update given to
    // RelayStream as bytes.
    const Bytes bytes = msg::Encode(msg::ClientMessage(std::move(m)));
    RelayStream(c, bytes.data(), bytes.size());
}

void RoomServer::RelayStream(Connection& c, const uint8_t* data, size_t size) {
    // Sync is [type][view id: 4][payload length: 2][payload]; Synced puts the sender after the type.
    constexpr size_t kHeader = 1 + 4 + 2;
    uint16_t length = 0;
    int32_t viewId = 0;
    // Read only when the fixed part is there; a shorter message leaves both at 0 and is refused
    // below. The fields are copied out because they need not be aligned.
    if (size >= kHeader) {
        std::memcpy(&viewId, data + 1, 4);
        std::memcpy(&length, data + 5, 2);
    }
    // The length must match exactly: a payload of 20 bytes makes a message of 27.
    if (size < kHeader || size != kHeader + length) {
        NoteBad(c, BadKind::Malformed, LogLevel::Error,
            "Dropped a malformed message from " + Describe(c) + ": a stream update of the wrong length.");
        return;
    }
    // The payload opens with the sender's clock, which every receiver orders the updates by.
    double sentAt = 0;
    if (length >= msg::kStreamHeaderBytes) std::memcpy(&sentAt, data + kHeader, sizeof sentAt);
    // A NaN or infinite time could not be put in order with the others.
    if (length < msg::kStreamHeaderBytes || !std::isfinite(sentAt) || sentAt < 0) {
        NoteBad(c, BadKind::Malformed, LogLevel::Error,
            "Dropped a malformed message from " + Describe(c) + ": a stream update without a valid time.");
        return;
    }
    if (!c.room) return;  // streams race with leaving; nothing to answer
    Room& room = *c.room;
    if (length > config_.limits.maxSyncBytes) {
        NoteBad(c, BadKind::Oversized, LogLevel::Error,
            "Dropped a stream update of " + Describe(c) + ": larger than " +
                std::to_string(config_.limits.maxSyncBytes) + " bytes.");
        return;
    }
    auto it = room.views.find(viewId);
    const bool sceneView = viewId > 0 && viewId < kViewsPerActor;
    if (it == room.views.end() && !sceneView) return;  // destroyed while the update travelled
    // A scene view without an entry has no recorded owner, so the master controls it.
    const bool controls =
        it != room.views.end() ? room.Controls(c.actor, it->second) : c.actor == room.master;
    if (!controls) {
        // Control moves with the master; an update or two may still be on its way.
        NoteBad(c, BadKind::Refused, LogLevel::Error,
            "Dropped a stream update of " + Describe(c) + " for view " + std::to_string(viewId) +
                ", which it does not control.");
        return;
    }
    // Four bytes more for the sender. With a 20-byte payload, 27 bytes become 31: the new type,
    // the sender, then the 26 bytes that followed the original type, unchanged.
    auto relayed = std::make_shared<Bytes>(size + 4);
    (*relayed)[0] = msg::TypeOf<msg::Synced, msg::ServerMessage>();
    const int32_t sender = c.actor;
    std::memcpy(relayed->data() + 1, &sender, 4);
    std::memcpy(relayed->data() + 5, data + 1, size - 1);
    Broadcast(room, relayed, c.actor, Delivery::Unreliable);
}

}  // namespace platform::net
