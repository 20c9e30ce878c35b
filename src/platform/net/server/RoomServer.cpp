/*
 * Keeps the state of connections and rooms and turns each incoming message into replies, relays
 * and room changes. Receive filters a message, decodes it and dispatches it by type to a Handle
 * overload. Create and join requests end in EnterRoom, or in MatchInLobby on a lobby host, and
 * departures go through LeaveRoom. A connection points at its room while the room lists it by
 * actor number, so the two must change together. Bad traffic passes through NoteBad, which limits
 * logging and may close the sender. Receive and Disconnect finish by flushing the lobby directory
 * and ending the output batch.
 */
#include "platform/net/server/RoomServer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace platform::net {

// The seed is read from the member config_, since the parameter has already been moved from. This
// relies on config_ being declared before random_ in the class. A fixed seed repeats the same
// sequence of draws for made-up ids, room names and random picks.
RoomServer::RoomServer(ServerConfig config, ServerOutput& output, Log& log)
    : config_(std::move(config)), output_(output), log_(log), random_(config_.randomSeed) {}

RoomServer::~RoomServer() = default;

// Seconds from an arbitrary starting point, so only differences between two calls mean anything. A
// clock in the configuration replaces the steady clock, which lets the caller control the
// intervals NoteBad measures.
double RoomServer::Now() const {
    if (config_.clock) return config_.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string RoomServer::Describe(const Connection& c) const {
    std::string text = "connection " + std::to_string(c.id);
    if (!c.userId.empty()) text += " (" + c.userId + ")";
    return text;
}

// Ids count up from 1 and are not reused after a disconnect. The connection starts unwelcomed, so
// Receive accepts nothing but a Hello from it at first.
ConnectionId RoomServer::Connect(const std::string& address) {
    const ConnectionId id = nextConnection_++;
    Connection c;
    c.id = id;
    c.address = address;
    connections_.emplace(id, std::move(c));
    log_.Info("Connection " + std::to_string(id) + " opened from " + address + ".");
    return id;
}

// An unknown id is ignored, so a second report of the same disconnect does nothing. The entry is
// erased only after the last use of `c`, which refers into the map.
void RoomServer::Disconnect(ConnectionId id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    // Counts still held back would vanish with the connection, so they are logged now, while it
    // still has its user id for the text.
    for (size_t kind = 0; kind < kBadKinds; ++kind) ReportUnlogged(c, static_cast<BadKind>(kind));
    // Must come before the erase: the room still lists this connection as a recipient until
    // LeaveRoom takes its actor out.
    if (c.room) LeaveRoom(c);
    directory_.Leave(id);
    log_.Info("Connection " + std::to_string(id) + (c.userId.empty() ? "" : " (" + c.userId + ")") +
              " closed.");
    connections_.erase(it);
    directory_.Flush([this](ConnectionId to, const SharedBytes& b) { SendShared(to, b); });
    output_.EndOfBatch();
}

// Checks run from cheapest to dearest: known connection, not closing, size, then decoding. A
// message of exactly maxMessageBytes passes. Each rejected message ends here without a directory
// flush, because no handler ran and nothing can have changed there.
void RoomServer::Receive(ConnectionId id, const uint8_t* data, size_t size) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    if (c.closing) return;
    if (size > config_.limits.maxMessageBytes) {
        NoteBad(c, BadKind::Oversized, LogLevel::Error,
            "Dropped a message of " + std::to_string(size) + " bytes from " + Describe(c) +
                ": larger than the limit of " + std::to_string(config_.limits.maxMessageBytes) + " bytes.");
        return;
    }
    // The first byte holds the message type, so a stream is recognised without decoding; the size
    // test guards that read. A stream sent before the greeting skips this path, is decoded like
    // the rest and is then counted as BeforeGreeting.
    if (size > 0 && data[0] == msg::TypeOf<msg::Sync, msg::ClientMessage>() && c.welcomed) {
        RelayStream(c, data, size);
        output_.EndOfBatch();
        return;
    }
    std::string error;
    auto message = msg::Decode<msg::ClientMessage>(data, size, error);
    if (!message) {
        NoteBad(c, BadKind::Malformed, LogLevel::Error, "Dropped a malformed message from " + Describe(c) + ": " + error + ".");
        return;
    }
    if (!c.welcomed && !std::holds_alternative<msg::Hello>(*message)) {
        NoteBad(c, BadKind::BeforeGreeting, LogLevel::Error, "Dropped a request from " + Describe(c) + " before its greeting.");
        return;
    }
    // The overload is chosen by the type the message holds. Handlers get a mutable reference and
    // may move data out, so the message must not be read after this call.
    std::visit([this, &c](auto& m) { Handle(c, m); }, *message);
    // Handlers only change the directory; what it has to send goes out here, after the handler's
    // own replies and once per message.
    directory_.Flush([this](ConnectionId to, const SharedBytes& b) { SendShared(to, b); });
    output_.EndOfBatch();
}

// ---------------------------------------------------------------------------------------------
// Replies

void RoomServer::Send(ConnectionId to, msg::ServerMessage message, Delivery delivery) {
    output_.Send(to, Share(std::move(message)), delivery);
}

// The bytes are encoded once by the caller and the same shared buffer goes to each recipient, so
// the cost of encoding does not grow with the room.
void RoomServer::Broadcast(const Room& room, const SharedBytes& bytes, int exceptActor, Delivery delivery) {
    for (const auto& [number, actor] : room.actors) {
        if (number != exceptActor) output_.Send(actor.connection, bytes, delivery);
    }
}

// The log line is rate limited by NoteBad, but the reply is not: the client gets an answer to each
// refused request, even when the log only counts it.
void RoomServer::Refuse(Connection& c, ErrorCode code, const std::string& message, int instantiatedView) {
    NoteBad(c, BadKind::Refused, LogLevel::Warning, "Refused a request of " + Describe(c) + ": " + message);
    Send(c.id, msg::Refused{code, message, instantiatedView});
}

namespace {
// The names stand in the order of BadKind and are indexed by its value, so a new kind needs an
// entry at the same position here and a higher kBadKinds.
const char* BadKindName(int kind) {
    static const char* const names[] = {"malformed messages", "oversized messages",
                                        "requests before the greeting", "refused requests"};
    return names[kind];
}
}  // namespace

// Runs two separate windows: one per kind for logging, and one shared by the fault kinds for
// closing. With an interval of 10 s, a malformed message at 0 s is logged, those at 3 s and 7 s
// are only counted, and one at 12 s first reports "2 more" over 12.0 s and is then logged in full.
void RoomServer::NoteBad(Connection& c, BadKind kind, LogLevel level, const std::string& text) {
    const auto& limits = config_.limits;
    const double now = Now();
    BadCount& count = c.bad[static_cast<size_t>(kind)];
    if (count.since < 0 || now - count.since >= limits.badMessageIntervalSeconds) {
        // Comes before `since` is reset, because the report measures its time span from the old
        // start.
        ReportUnlogged(c, kind);
        count.since = now;
        log_.Write(level, text);
    } else {
        ++count.unlogged;
    }
    // Refusals stop here and never count towards closing. A connection already closing stops here
    // too, so it is not closed twice.
    if (kind == BadKind::Refused || c.closing) return;
    if (c.faultsSince < 0 || now - c.faultsSince >= limits.badMessageIntervalSeconds) {
        c.faultsSince = now;
        c.faults = 0;
    }
    // The limit itself is still tolerated: with maxBadMessages at 3, the fourth fault inside one
    // window closes the connection, whatever mix of the three kinds it was.
    if (++c.faults > limits.maxBadMessages) {
        // From here Receive ignores the connection. Its entry stays in the map until Disconnect,
        // which matters because the callers up to Receive still hold a reference to it.
        c.closing = true;
        log_.Warning("Closing " + Describe(c) + ": it sent " + std::to_string(c.faults) +
                     " malformed, oversized or early messages within " +
                     std::to_string(static_cast<int>(limits.badMessageIntervalSeconds)) + " s.");
        output_.Close(c.id, DisconnectCause::BadMessages);
    }
}

// Silent when nothing was held back. It clears the count but leaves `since` alone, so the caller
// decides whether a new interval begins.
void RoomServer::ReportUnlogged(Connection& c, BadKind kind) {
    BadCount& count = c.bad[static_cast<size_t>(kind)];
    if (count.unlogged == 0) return;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", Now() - count.since);
    log_.Warning("Dropped " + std::to_string(count.unlogged) + " more " + BadKindName(static_cast<int>(kind)) +
                 " from " + Describe(c) + " in " + seconds + " s.");
    count.unlogged = 0;
}

// Answers a create or join request with the operation that failed. Unlike Refuse it bypasses
// NoteBad: each failure is logged at info level, and none is held back or counted.
void RoomServer::Fail(Connection& c, msg::Operation operation, ErrorCode code, const std::string& message) {
    log_.Info("Refused a room request of " + Describe(c) + ": " + message);
    Send(c.id, msg::OperationFailed{operation, code, message});
}

// Lengths are counted in bytes, not characters, so text outside ASCII reaches the limit sooner. On
// false the client has already been answered and the handler should just return.
bool RoomServer::CheckName(Connection& c, const std::string& what, const std::string& name, bool allowEmpty) {
    if (name.empty() && !allowEmpty) {
        Refuse(c, ErrorCode::InvalidRequest, "The " + what + " is empty.");
        return false;
    }
    if (name.size() > config_.limits.maxNameLength) {
        Refuse(c, ErrorCode::InvalidRequest,
               "The " + what + " is longer than " + std::to_string(config_.limits.maxNameLength) + " bytes.");
        return false;
    }
    return true;
}

// `totalAfter` is how many properties the player would hold if the request went through, which
// only the caller knows: a join passes the size of its list, a later change adds its new keys to
// those held. Only text values have their size checked; other types pass.
bool RoomServer::CheckProperties(Connection& c, const msg::Properties& properties, size_t totalAfter) {
    const auto& limits = config_.limits;
    if (totalAfter > limits.maxPropertiesPerPlayer) {
        Refuse(c, ErrorCode::InvalidRequest,
               "A player may hold at most " + std::to_string(limits.maxPropertiesPerPlayer) + " properties.");
        return false;
    }
    for (const auto& p : properties) {
        if (p.key.empty() || p.key.size() > limits.maxPropertyKeyLength) {
            Refuse(c, ErrorCode::InvalidRequest, "A property key is empty or too long.");
            return false;
        }
        if (auto* text = std::get_if<std::string>(&p.value);
            text && text->size() > limits.maxPropertyTextLength) {
            Refuse(c, ErrorCode::InvalidRequest,
                   "The property '" + p.key + "' is longer than " +
                       std::to_string(limits.maxPropertyTextLength) + " bytes.");
            return false;
        }
    }
    return true;
}

// `request` is a noun that completes the sentence, as in "A leave outside a room was dropped."
// When this returns true, c.room may be dereferenced.
bool RoomServer::InRoom(Connection& c, const char* request) {
    if (c.room) return true;
    Refuse(c, ErrorCode::InvalidRequest, std::string("A ") + request + " outside a room was dropped.");
    return false;
}

// ---------------------------------------------------------------------------------------------
// Connection and lobbies

void RoomServer::Handle(Connection& c, msg::Hello& m) {
    if (c.welcomed) {
        Refuse(c, ErrorCode::InvalidRequest, "A second greeting was dropped.");
        return;
    }
    // The version is judged before the other fields. A mismatch closes the connection with a cause
    // of its own and sends no Welcome, so `welcomed` stays false.
    if (m.version != kProtocolVersion) {
        log_.Warning("Connection " + std::to_string(c.id) + " speaks protocol " + std::to_string(m.version) +
                     ", not " + std::to_string(kProtocolVersion) + "; closing it.");
        output_.Close(c.id, DisconnectCause::ProtocolMismatch);
        return;
    }
    if (m.userId.size() > config_.limits.maxUserIdLength) {
        log_.Warning("Connection " + std::to_string(c.id) + " sent a user id that is too long; closing it.");
        output_.Close(c.id, DisconnectCause::Refused);
        return;
    }
    if (m.userId.empty()) {
        // The connection number keeps made-up ids unique on this server.
        char made[40];
        // For connection 7 and a draw of 42 this gives "user-7-0000002a". The longest result is 24
        // characters, well within the buffer.
        std::snprintf(made, sizeof made, "user-%u-%08x", static_cast<unsigned>(c.id),
                      static_cast<unsigned>(random_()));
        m.userId = made;
    }
    c.userId = m.userId;
    c.welcomed = true;
    log_.Info("Connection " + std::to_string(c.id) + " is user " + c.userId + ".");
    // The client learns its id from this reply, which matters when the server made it up.
    Send(c.id, msg::Welcome{c.userId});
}

void RoomServer::Handle(Connection& c, msg::JoinLobby& m) {
    // An empty name is allowed, since it stands for the default lobby.
    if (!CheckName(c, "lobby name", m.lobby, true)) return;
    if (config_.role == ServerRole::Game) {
        // A game host keeps no lists: the lobby named here only lists the rooms the client creates.
        c.lobby = m.lobby;
        return;
    }
    if (c.room) {
        Refuse(c, ErrorCode::InvalidRequest, "A lobby cannot be joined from inside a room.");
        return;
    }
    c.lobby = m.lobby;
    // Sent before the directory takes the client in, so the confirmation goes ahead of whatever
    // this join makes the directory send.
    Send(c.id, msg::LobbyJoined{m.lobby});
    directory_.Join(c.id, m.lobby);
}

// Only the membership ends. c.lobby keeps its value, so a room created afterwards is still placed
// in the lobby last joined.
void RoomServer::Handle(Connection& c, msg::LeaveLobby&) {
    if (!directory_.IsMember(c.id)) {
        Refuse(c, ErrorCode::InvalidRequest, "Leaving a lobby while in none.");
        return;
    }
    directory_.Leave(c.id);
    Send(c.id, msg::LobbyLeft{});
}

// ---------------------------------------------------------------------------------------------
// Rooms

std::string RoomServer::MakeRoomName() {
    // Draws until the name is free among this server's rooms, so it returns only names that rooms_
    // does not hold at that moment.
    for (;;) {
        char made[24];
        std::snprintf(made, sizeof made, "room-%08x", static_cast<unsigned>(random_()));
        if (!rooms_.count(made)) return made;
    }
}

// Every check comes before the first change, so a failed request leaves no room behind. The order
// counts: a game host rejects an empty name before one could be made up, and a lobby host passes
// the finished name on without creating a room itself.
void RoomServer::Handle(Connection& c, msg::CreateRoom& m) {
    using msg::Operation;
    if (c.room) return Fail(c, Operation::CreateRoom, ErrorCode::InvalidRequest, "Already in a room.");
    if (m.name.size() > config_.limits.maxNameLength) {
        return Fail(c, Operation::CreateRoom, ErrorCode::InvalidRequest, "The room name is too long.");
    }
    if (m.maxPlayers < 0 || m.maxPlayers > config_.limits.maxActorsPerRoom) {
        return Fail(
            c, Operation::CreateRoom, ErrorCode::InvalidRequest,
            "A room holds 0 (no limit) to " + std::to_string(config_.limits.maxActorsPerRoom) + " players.");
    }
    // Two replies go out on failure: CheckProperties sends a Refused that names the reason, then
    // Fail reports that the create operation itself did not succeed. JoinRoom and JoinRandom do
    // the same.
    if (!CheckProperties(c, m.properties, m.properties.size())) {
        return Fail(c, Operation::CreateRoom, ErrorCode::InvalidRequest,
                    "The player properties were refused.");
    }
    if (config_.role == ServerRole::Game && m.name.empty()) {
        return Fail(c, Operation::CreateRoom, ErrorCode::InvalidRequest, "Rooms are created through the lobby.");
    }
    if (m.name.empty()) m.name = MakeRoomName();
    if (config_.role == ServerRole::Lobby) return MatchInLobby(c, Operation::CreateRoom, m.name);
    // Reserve runs only on a game host and only once the name is free locally. It claims the name
    // in the directory shared between hosts, and CloseRoomIfEmpty gives it back.
    if (rooms_.count(m.name) ||
        (config_.role == ServerRole::Game && !config_.directory->Reserve(m.name, config_.hostId))) {
        return Fail(c, Operation::CreateRoom, ErrorCode::RoomNameTaken,
                    "A room named '" + m.name + "' exists.");
    }
    // The room gets the server-wide byte counter, so that all rooms add to one total.
    auto room = std::make_unique<Room>(cachedBytesTotal_);
    room->name = m.name;
    room->lobby = c.lobby;
    room->maxPlayers = m.maxPlayers;
    room->open = m.open;
    room->visible = m.visible;
    room->order = nextRoomOrder_++;
    // Taken before the pointer is moved into the map. The room itself stays where it is on the
    // heap, so the reference and every Connection::room pointer remain valid until the room is
    // erased.
    Room& created = *room;
    rooms_.emplace(m.name, std::move(room));
    log_.Info("Room '" + m.name + "' created by " + Describe(c) + " in lobby '" + c.lobby + "' (max " +
              std::to_string(m.maxPlayers) + (m.visible ? "" : ", hidden") + (m.open ? "" : ", closed") +
              ").");
    // Follows at once because a room is closed only when an actor leaves it; one that never had an
    // actor would stay in the map.
    EnterRoom(c, created, m.properties, true);
}

// Visibility is not tested, so a hidden room can be joined by anyone who knows its name. The
// checks answer in the order not found, closed, full.
void RoomServer::Handle(Connection& c, msg::JoinRoom& m) {
    using msg::Operation;
    if (c.room) return Fail(c, Operation::JoinRoom, ErrorCode::InvalidRequest, "Already in a room.");
    if (m.name.empty() || m.name.size() > config_.limits.maxNameLength) {
        return Fail(c, Operation::JoinRoom, ErrorCode::InvalidRequest, "The room name is empty or too long.");
    }
    if (!CheckProperties(c, m.properties, m.properties.size())) {
        return Fail(c, Operation::JoinRoom, ErrorCode::InvalidRequest, "The player properties were refused.");
    }
    if (config_.role == ServerRole::Lobby) return MatchInLobby(c, Operation::JoinRoom, m.name);
    auto it = rooms_.find(m.name);
    if (it == rooms_.end()) {
        return Fail(c, Operation::JoinRoom, ErrorCode::RoomNotFound, "No room named '" + m.name + "'.");
    }
    Room& room = *it->second;
    if (!room.open)
        return Fail(c, Operation::JoinRoom, ErrorCode::RoomClosed, "The room '" + m.name + "' is closed.");
    const int count = static_cast<int>(room.actors.size());
    // A maxPlayers of 4 refuses the fifth player, while 0 leaves only the server's own limit.
    // Actor numbers are not reused within a room, so one that has used them up counts as full even
    // with few players in it.
    if ((room.maxPlayers > 0 && count >= room.maxPlayers) || count >= config_.limits.maxActorsPerRoom ||
        room.nextActor > kMaxActorNumber) {
        return Fail(c, Operation::JoinRoom, ErrorCode::RoomFull, "The room '" + m.name + "' is full.");
    }
    EnterRoom(c, room, m.properties, false);
}

void RoomServer::Handle(Connection& c, msg::JoinRandom& m) {
    using msg::Operation;
    if (c.room) return Fail(c, Operation::JoinRandom, ErrorCode::InvalidRequest, "Already in a room.");
    if (!CheckProperties(c, m.properties, m.properties.size())) {
        return Fail(c, Operation::JoinRandom, ErrorCode::InvalidRequest,
                    "The player properties were refused.");
    }
    if (config_.role == ServerRole::Game) {
        return Fail(c, Operation::JoinRandom, ErrorCode::InvalidRequest, "Random rooms are joined through the lobby.");
    }
    // A room created on a game host a moment ago counts: the lobby looks at the directory afresh.
    if (config_.role == ServerRole::Lobby) SyncFromDirectory();
    std::vector<std::string> candidates = directory_.Candidates(c.lobby);
    // On a lobby host, drops rooms without a known game host to send the client to. Elsewhere it
    // applies the server limit and the actor number limit, as JoinRoom does. There `at` requires
    // every listed room to exist, which is why CloseRoomIfEmpty removes a room from the list as
    // well as from rooms_.
    std::erase_if(candidates, [this](const std::string& name) {
        if (config_.role == ServerRole::Lobby) return roomHosts_.count(name) == 0;
        const Room& room = *rooms_.at(name);
        return static_cast<int>(room.actors.size()) >= config_.limits.maxActorsPerRoom ||
               room.nextActor > kMaxActorNumber;
    });
    // Must precede the draw: with no candidates, size() - 1 would wrap around to a huge upper
    // bound.
    if (candidates.empty()) {
        return Fail(c, Operation::JoinRandom, ErrorCode::NoMatchFound,
                    "No open room with space in the lobby.");
    }
    // Both bounds are included, so three candidates give an index from 0 to 2, each equally
    // likely.
    std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
    const std::string& picked = candidates[pick(random_)];
    if (config_.role == ServerRole::Lobby) return MatchInLobby(c, Operation::JoinRandom, picked);
    EnterRoom(c, *rooms_.at(picked), m.properties, false);
}

// If "ann" is taken, actor 3 becomes "ann#3"; if someone already plays under that id, "#" is
// appended until it is free. Only the id inside the room changes, not the connection's own.
std::string RoomServer::UniqueUserId(const Room& room, const std::string& userId, int actor) const {
    const auto holds = [&room](const std::string& id) {
        return std::any_of(room.actors.begin(), room.actors.end(),
                           [&id](const auto& entry) { return entry.second.userId == id; });
    };
    if (!holds(userId)) return userId;
    // Taken (a second device of one account, or someone posing): the newcomer plays under its own.
    std::string unique = userId + "#" + std::to_string(actor);
    while (holds(unique)) unique += "#";
    return unique;
}

// Does no checking: callers have already made sure that the client is in no room and that this one
// may take it. `properties` is moved from and must not be used afterwards.
void RoomServer::EnterRoom(Connection& c, Room& room, msg::Properties& properties, bool created) {
    const int actor = room.nextActor++;
    Room::Actor entry;
    entry.connection = c.id;
    // Worked out before the actor is added; otherwise the newcomer would collide with its own
    // entry.
    entry.userId = UniqueUserId(room, c.userId, actor);
    if (entry.userId != c.userId) {
        log_.Warning(Describe(c) + " claims a user id that another player of room '" + room.name +
                     "' holds; it plays there as '" + entry.userId + "'.");
    }
    entry.properties = std::move(properties);
    room.actors.emplace(actor, std::move(entry));
    // A master of 0 means none yet, so the first actor to enter gets the role.
    if (room.master == 0) room.master = actor;
    c.room = &room;
    c.actor = actor;
    directory_.Leave(c.id);  // a client in a room hears no room lists

    msg::RoomJoined joined;
    joined.created = created;
    joined.name = room.name;
    joined.maxPlayers = room.maxPlayers;
    joined.open = room.open;
    joined.visible = room.visible;
    joined.actor = actor;
    joined.master = room.master;
    // The joiner is already in room.actors, so the list it receives includes itself.
    for (const auto& [number, a] : room.actors) joined.players.push_back(room.Record(number));
    Send(c.id, std::move(joined));
    // The joiner replays the room's history in the order it happened.
    for (const auto& event : room.Cache()) SendShared(c.id, event.message);
    // The others hear of the joiner only after it has been sent the room state and history. The
    // joiner is left out, as RoomJoined already carries its record.
    Broadcast(room, Share(msg::PlayerJoined{room.Record(actor)}), actor);
    log_.Info(Describe(c) + " joined room '" + room.name + "' as actor " + std::to_string(actor) + " (" +
              std::to_string(room.actors.size()) + " players).");
    // Last, so that the published room includes the new player.
    Publish(room);
}

void RoomServer::Handle(Connection& c, msg::LeaveRoom&) {
    if (!InRoom(c, "leave")) return;
    LeaveRoom(c);
    Send(c.id, msg::RoomLeft{});
}

// Shared by the leave request and Disconnect, so it does not send RoomLeft itself; the request
// handler does. Requires c.room to be set.
void RoomServer::LeaveRoom(Connection& c) {
    Room& room = *c.room;
    const int actor = c.actor;
    // The local copies of room and actor number are taken first, because these fields are cleared
    // before the room is told.
    c.room = nullptr;
    c.actor = 0;
    room.actors.erase(actor);
    // The leaver's objects go on every client (each client destroys them on PlayerLeft), and so do
    // its buffered calls.
    room.ForgetActor(actor);
    log_.Info(Describe(c) + " left room '" + room.name + "' (actor " + std::to_string(actor) + ").");
    if (room.actors.empty()) {
        CloseRoomIfEmpty(room);
        // The room has been destroyed by now, so `room` must not be touched again.
        return;
    }
    // The leaver is already out of the actors and does not receive this. PlayerLeft goes before
    // MasterChanged, so clients drop the old master before they learn of the new one.
    Broadcast(room, Share(msg::PlayerLeft{actor}));
    if (room.master == actor) {
        room.master = room.actors.begin()->first;
        Broadcast(room, Share(msg::MasterChanged{room.master}));
    }
    Publish(room);
}

void RoomServer::CloseRoomIfEmpty(Room& room) {
    if (!room.actors.empty()) return;
    // A copy is needed: the erase below destroys the room together with its own name.
    const std::string name = room.name;
    // A game host frees the name in the shared directory and announces its new state; other roles
    // take the room off their own lobby list.
    if (config_.role == ServerRole::Game) {
        config_.directory->Remove(name);
        Announce();
    } else {
        directory_.Remove(name);
    }
    log_.Info("Room '" + name + "' closed: its last player left.");
    rooms_.erase(name);
}

void RoomServer::Handle(Connection& c, msg::SetRoomFlags& m) {
    if (!InRoom(c, "room flag change")) return;
    Room& room = *c.room;
    if (room.master != c.actor) {
        Refuse(c, ErrorCode::NotAllowed, "Only the master client changes the room's flags.");
        return;
    }
    // A request that changes nothing is dropped without a reply, a log line or a broadcast.
    if (room.open == m.open && room.visible == m.visible) return;
    room.open = m.open;
    room.visible = m.visible;
    log_.Info("Room '" + room.name + "' is now " + (m.open ? "open" : "closed") + " and " +
              (m.visible ? "visible" : "hidden") + ".");
    // Goes to the sender too, unlike a property change, so the master sees its change confirmed.
    Broadcast(room, Share(msg::RoomFlags{m.open, m.visible}));
    Publish(room);
}

// Merges the given properties into those held: known keys get the new value, others are added, and
// keys not named stay as they are. Validation comes first, so a refused message changes nothing.
void RoomServer::Handle(Connection& c, msg::SetProperties& m) {
    if (!InRoom(c, "property change")) return;
    Room::Actor& self = c.room->actors.at(c.actor);
    // A player who holds 5 properties and sends 1 known and 2 new keys is checked against 7. A new
    // key that appears twice in one message counts twice, though it ends up stored once with the
    // later value.
    size_t added = 0;
    for (const auto& p : m.properties) {
        bool known = std::any_of(self.properties.begin(), self.properties.end(),
                                 [&](const auto& held) { return held.key == p.key; });
        if (!known) ++added;
    }
    if (!CheckProperties(c, m.properties, self.properties.size() + added)) return;
    for (auto& p : m.properties) {
        auto held = std::find_if(self.properties.begin(), self.properties.end(),
                                 [&](const auto& h) { return h.key == p.key; });
        if (held != self.properties.end()) {
            // Copied rather than moved, because the same list is broadcast to the other players
            // afterwards.
            held->value = p.value;
        } else {
            self.properties.push_back(p);
        }
    }
    // The sender holds its new values already.
    Broadcast(*c.room, Share(msg::PropertiesChanged{c.actor, std::move(m.properties)}), c.actor);
}

}  // namespace platform::net
