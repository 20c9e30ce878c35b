#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::net {

using Bytes = std::vector<uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;
using ConnectionId = uint32_t;

// Bumped whenever the wire format changes; the server refuses other versions.
constexpr int kProtocolVersion = 3;

// A view id says who allocated it: actor A allocates A * kViewsPerActor + 1 and up. Ids below
// kViewsPerActor belong to views authored in scenes, which the room owns.
constexpr int kViewsPerActor = 100000;
constexpr int kMaxActorNumber = 21000;  // keeps every view id inside an int

// Why a client lost its connection. Our own names; DisconnectCauseName gives the text for logs.
enum class DisconnectCause : uint8_t {
    None,
    ClientRequest,     // the game asked for it
    ServerShutdown,    // the room server stopped
    ConnectFailed,     // the server could not be reached
    Timeout,           // the connection went silent
    ProtocolMismatch,  // client and server speak different versions
    ServerFull,        // the server takes no more connections
    Refused,           // the server closed the connection (bad handshake)
    BadMessages,       // the server closed the connection: it kept sending malformed messages
};
constexpr DisconnectCause kLastDisconnectCause = DisconnectCause::BadMessages;
// Every enumeration that travels names its last value (found by the reader through LastValue), so
// that a value no peer of ours sends is refused where it is read.
constexpr DisconnectCause LastValue(DisconnectCause) { return kLastDisconnectCause; }
const char* DisconnectCauseName(DisconnectCause cause);

// Why the server refused a request.
enum class ErrorCode : uint8_t {
    None,
    InvalidRequest,  // malformed, oversized or not allowed in the current state
    RoomNameTaken,
    RoomNotFound,
    RoomFull,
    RoomClosed,
    NoMatchFound,  // join random found no open, visible room with space
    NotAllowed,    // the sender may not do this (not the owner, not the master)
    LimitReached,  // the room, the sender's share of it or the server keeps no more buffered events
};
constexpr ErrorCode LastValue(ErrorCode) { return ErrorCode::LimitReached; }
const char* ErrorCodeName(ErrorCode code);

// How a remote call travels.
enum class CallTarget : uint8_t {
    All,                 // every client of the room, the sender included, in the room's order
    AllBuffered,         // the same, and replayed to later joiners
    AllBufferedReplace,  // buffered, replacing the earlier buffered call of this method on this view
};
constexpr CallTarget LastValue(CallTarget) { return CallTarget::AllBufferedReplace; }

// What a lobby lists about a room. `removed` means it left the list: closed, hidden, full or gone.
struct RoomInfo {
    std::string name;
    int playerCount = 0;
    int maxPlayers = 0;  // 0: no limit
    bool removed = false;
};

}  // namespace platform::net
