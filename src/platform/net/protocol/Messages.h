#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/net/protocol/Codec.h"

// The wire messages between clients and the room server. A message is one type byte (the index of
// its struct in ClientMessage or ServerMessage) followed by the struct's fields.
namespace platform::net::msg {

// One key with its typed value. Nothing here enforces unique keys in a list; Player::Apply lets
// the last of two equal keys win.
struct Property {
    std::string key;
    Value value;
    template <class A>
    void Fields(A& a) {
        a(key), a(value);
    }
};
using Properties = std::vector<Property>;

// A player as others see it, used both in the room snapshot of RoomJoined and alone in
// PlayerJoined.
struct PlayerRecord {
    int32_t actor = 0;
    std::string userId;
    Properties properties;
    template <class A>
    void Fields(A& a) {
        a(actor), a(userId), a(properties);
    }
};

// ---- client to server ----
struct Hello {
    // Sent as the first field, so it sits directly behind the type byte.
    int32_t version = kProtocolVersion;
    std::string userId;  // empty: the server makes one up
    template <class A>
    void Fields(A& a) {
        a(version), a(userId);
    }
};
struct JoinLobby {
    std::string lobby;  // empty: the default lobby
    template <class A>
    void Fields(A& a) {
        a(lobby);
    }
};
struct LeaveLobby {
    template <class A>
    void Fields(A&) {}
};
struct CreateRoom {
    std::string name;  // empty: the server makes one up
    int32_t maxPlayers = 0;
    bool visible = true;
    bool open = true;
    Properties properties;  // the creator's player properties
    template <class A>
    void Fields(A& a) {
        a(name), a(maxPlayers), a(visible), a(open), a(properties);
    }
};
struct JoinRoom {
    std::string name;
    Properties properties;
    template <class A>
    void Fields(A& a) {
        a(name), a(properties);
    }
};
struct JoinRandom {
    Properties properties;
    template <class A>
    void Fields(A& a) {
        a(properties);
    }
};
struct LeaveRoom {
    template <class A>
    void Fields(A&) {}
};
struct SetRoomFlags {
    bool open = true;
    bool visible = true;
    template <class A>
    void Fields(A& a) {
        a(open), a(visible);
    }
};
struct SetProperties {
    Properties properties;
    template <class A>
    void Fields(A& a) {
        a(properties);
    }
};
struct Instantiate {
    int32_t viewId = 0;
    std::string templateName;
    glm::vec3 position{0.0f};
    // glm's constructor takes w first, so this is the identity rotation, although the wire order
    // is x, y, z, w.
    glm::quat rotation{1, 0, 0, 0};
    bool roomObject = false;
    template <class A>
    void Fields(A& a) {
        a(viewId), a(templateName), a(position), a(rotation), a(roomObject);
    }
};
struct DestroyView {
    int32_t viewId = 0;
    template <class A>
    void Fields(A& a) {
        a(viewId);
    }
};
struct Call {
    int32_t viewId = 0;
    std::string method;
    // Travels as one byte and has no counterpart in Called, so receivers do not learn which target
    // was chosen.
    CallTarget target = CallTarget::All;
    ValueList args;
    template <class A>
    void Fields(A& a) {
        a(viewId), a(method), a(target), a(args);
    }
};
// A stream update's payload opens with the sender's clock (seconds, a double) and the number of
// sync blocks that follow (a byte); the server checks the clock, the receivers read the rest.
constexpr size_t kStreamHeaderBytes = 9;
struct Sync {
    int32_t viewId = 0;
    // An opaque block at this level: it is carried with its length and not interpreted.
    Bytes payload;
    template <class A>
    void Fields(A& a) {
        a(viewId), a(payload);
    }
};

using ClientMessage = std::variant<Hello, JoinLobby, LeaveLobby, CreateRoom, JoinRoom, JoinRandom, LeaveRoom,
                                   SetRoomFlags, SetProperties, Instantiate, DestroyView, Call, Sync>;

// ---- server to client ----
struct Welcome {
    std::string userId;
    template <class A>
    void Fields(A& a) {
        a(userId);
    }
};
struct Refused {  // a request the server dropped; the client logs it
    ErrorCode code = ErrorCode::InvalidRequest;
    std::string message;
    // The view of a refused instantiation, whose copy its sender takes back; 0 for any other request.
    int32_t viewId = 0;
    template <class A>
    void Fields(A& a) {
        a(code), a(message), a(viewId);
    }
};
struct LobbyJoined {
    std::string lobby;
    template <class A>
    void Fields(A& a) {
        a(lobby);
    }
};
struct LobbyLeft {
    template <class A>
    void Fields(A&) {}
};
struct RoomListEntry {
    std::string name;
    int32_t playerCount = 0;
    int32_t maxPlayers = 0;
    // True takes the room off the receiver's list; the numbers beside it are then the last ones
    // known to the lobby directory.
    bool removed = false;
    template <class A>
    void Fields(A& a) {
        a(name), a(playerCount), a(maxPlayers), a(removed);
    }
};
struct RoomList {
    std::vector<RoomListEntry> rooms;
    template <class A>
    void Fields(A& a) {
        a(rooms);
    }
};
struct RoomJoined {
    bool created = false;
    std::string name;
    int32_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
    int32_t actor = 0;
    int32_t master = 0;
    std::vector<PlayerRecord> players;
    template <class A>
    void Fields(A& a) {
        a(created), a(name), a(maxPlayers), a(open), a(visible), a(actor), a(master), a(players);
    }
};
enum class Operation : uint8_t { CreateRoom, JoinRoom, JoinRandom };
constexpr Operation LastValue(Operation) { return Operation::JoinRandom; }
// The lobby's answer to a room request: the room (made up, named or picked) is held by the game host
// at address:port; the client moves its connection there and asks again for that room by name.
struct RoomHost {
    Operation operation = Operation::JoinRoom;
    std::string room;
    std::string address;  // empty: the lobby's own address
    int32_t port = 0;
    std::string lobby;  // a room to create is listed in this lobby
    template <class A>
    void Fields(A& a) {
        a(operation), a(room), a(address), a(port), a(lobby);
    }
};
struct OperationFailed {
    Operation operation = Operation::JoinRoom;
    ErrorCode code = ErrorCode::None;
    std::string message;
    template <class A>
    void Fields(A& a) {
        a(operation), a(code), a(message);
    }
};
struct RoomLeft {
    template <class A>
    void Fields(A&) {}
};
struct PlayerJoined {
    PlayerRecord player;
    template <class A>
    void Fields(A& a) {
        player.Fields(a);
    }
};
struct PlayerLeft {
    int32_t actor = 0;
    template <class A>
    void Fields(A& a) {
        a(actor);
    }
};
struct MasterChanged {
    int32_t actor = 0;
    template <class A>
    void Fields(A& a) {
        a(actor);
    }
};
struct RoomFlags {
    bool open = true;
    bool visible = true;
    template <class A>
    void Fields(A& a) {
        a(open), a(visible);
    }
};
struct PropertiesChanged {
    int32_t actor = 0;
    Properties properties;
    template <class A>
    void Fields(A& a) {
        a(actor), a(properties);
    }
};
struct Instantiated {
    int32_t sender = 0;
    int32_t viewId = 0;
    std::string templateName;
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    int32_t owner = 0;  // 0: a room object
    template <class A>
    void Fields(A& a) {
        a(sender), a(viewId), a(templateName), a(position), a(rotation), a(owner);
    }
};
struct ViewDestroyed {
    int32_t viewId = 0;
    template <class A>
    void Fields(A& a) {
        a(viewId);
    }
};
struct Called {
    int32_t sender = 0;
    int32_t viewId = 0;
    std::string method;
    ValueList args;
    template <class A>
    void Fields(A& a) {
        a(sender), a(viewId), a(method), a(args);
    }
};
struct Synced {
    int32_t sender = 0;
    int32_t viewId = 0;
    Bytes payload;
    template <class A>
    void Fields(A& a) {
        a(sender), a(viewId), a(payload);
    }
};

using ServerMessage = std::variant<Welcome, Refused, LobbyJoined, LobbyLeft, RoomList, RoomJoined,
                                   OperationFailed, RoomLeft, PlayerJoined, PlayerLeft, MasterChanged,
                                   RoomFlags, PropertiesChanged, Instantiated, ViewDestroyed, Called, Synced,
                                   RoomHost>;

// The type byte of a message struct within its variant.
template <class T, class Variant, size_t I = 0>
constexpr uint8_t TypeOf() {
    // Walks the alternatives at compile time: CreateRoom in ClientMessage is reached at I = 3, so
    // its type byte is 3. A struct that is not in the variant runs past the last alternative and
    // fails to compile.
    if constexpr (std::is_same_v<T, std::variant_alternative_t<I, Variant>>) {
        return static_cast<uint8_t>(I);
    } else {
        return TypeOf<T, Variant, I + 1>();
    }
}

// ---- encoding ----
template <class Variant>
Bytes Encode(const Variant& message) {
    Bytes out;
    // Spares small messages repeated growth; longer ones still grow as needed.
    out.reserve(64);
    Writer w(out);
    w(static_cast<uint8_t>(message.index()));
    // An empty struct adds nothing, so LeaveRoom is the single byte 6. DestroyView takes five: the
    // type byte 10 and a four-byte view id.
    std::visit([&w](const auto& m) { const_cast<std::decay_t<decltype(m)>&>(m).Fields(w); }, message);
    return out;
}

namespace detail {
template <class Variant, size_t I = 0>
void Emplace(Variant& out, size_t index) {
    if constexpr (I < std::variant_size_v<Variant>) {
        if (index == I) {
            out.template emplace<I>();
        } else {
            Emplace<Variant, I + 1>(out, index);
        }
    }
}
}  // namespace detail

// Decodes a whole message; on failure returns nothing and says why in `error`.
template <class Variant>
std::optional<Variant> Decode(const uint8_t* data, size_t size, std::string& error) {
    Reader r(data, size);
    uint8_t type = 0;
    r(type);
    // The type must be checked before Emplace, which ignores an unknown index: the message would
    // stay the first alternative and be read as that.
    if (!r.Ok() || type >= std::variant_size_v<Variant>) {
        error = r.Ok() ? "an unknown message type " + std::to_string(type) : r.Error();
        return std::nullopt;
    }
    Variant message;
    detail::Emplace(message, type);
    std::visit([&r](auto& m) { m.Fields(r); }, message);
    // Leftover bytes mean that the two sides disagree about the layout, so the message is refused
    // even though every field could be read.
    if (r.Ok() && !r.AtEnd()) r.Fail("bytes left over after the message");
    // Checked once after all fields, because a failed reader stays failed; the half-filled message
    // is dropped.
    if (!r.Ok()) {
        error = r.Error();
        return std::nullopt;
    }
    return message;
}

}  // namespace platform::net::msg
