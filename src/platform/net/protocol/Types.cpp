/*
 * Turns disconnect causes and error codes into fixed names for display. Both functions return
 * string literals, so the caller frees nothing and may keep the pointer for the whole run.
 */
#include "platform/net/protocol/Types.h"

namespace platform::net {

const char* DisconnectCauseName(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None:
            return "None";
        case DisconnectCause::ClientRequest:
            return "ClientRequest";
        case DisconnectCause::ServerShutdown:
            return "ServerShutdown";
        case DisconnectCause::ConnectFailed:
            return "ConnectFailed";
        case DisconnectCause::Timeout:
            return "Timeout";
        case DisconnectCause::ProtocolMismatch:
            return "ProtocolMismatch";
        case DisconnectCause::ServerFull:
            return "ServerFull";
        case DisconnectCause::Refused:
            return "Refused";
        case DisconnectCause::BadMessages:
            return "BadMessages";
    }
    // Reached only by a number outside the enumeration, such as a cast of 200. Leaving out a
    // default case lets compilers that check switches warn when a new cause has no name here.
    return "Unknown";
}

// Works like DisconnectCauseName: a new code needs its own case, or it shows as "Unknown".
const char* ErrorCodeName(ErrorCode code) {
    switch (code) {
        case ErrorCode::None:
            return "None";
        case ErrorCode::InvalidRequest:
            return "InvalidRequest";
        case ErrorCode::RoomNameTaken:
            return "RoomNameTaken";
        case ErrorCode::RoomNotFound:
            return "RoomNotFound";
        case ErrorCode::RoomFull:
            return "RoomFull";
        case ErrorCode::RoomClosed:
            return "RoomClosed";
        case ErrorCode::NoMatchFound:
            return "NoMatchFound";
        case ErrorCode::NotAllowed:
            return "NotAllowed";
        case ErrorCode::LimitReached:
            return "LimitReached";
    }
    return "Unknown";
}

}  // namespace platform::net
