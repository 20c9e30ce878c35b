/*
 * Turns online error codes into names, names back into codes, and codes into the exceptions that
 * awaiting callers receive. MakeOnlineException relies on IsAuthenticationError to pick between
 * the two exception classes, so that grouping decides which catch clause a caller needs. The
 * functions keep no state.
 */
#include "platform/online/OnlineErrors.h"

namespace platform {

const char* OnlineErrorName(OnlineError error) {
    switch (error) {
        case OnlineError::None:
            return "None";
        case OnlineError::NotInitialized:
            return "NotInitialized";
        case OnlineError::NotSignedIn:
            return "NotSignedIn";
        case OnlineError::InvalidRequest:
            return "InvalidRequest";
        case OnlineError::Unavailable:
            return "Unavailable";
        case OnlineError::Unreachable:
            return "Unreachable";
        case OnlineError::AlreadySignedIn:
            return "AlreadySignedIn";
        case OnlineError::InvalidCredential:
            return "InvalidCredential";
        case OnlineError::SessionExpired:
            return "SessionExpired";
        case OnlineError::AccountAlreadyLinked:
            return "AccountAlreadyLinked";
        case OnlineError::StorageDamaged:
            return "StorageDamaged";
        case OnlineError::ReadOnly:
            return "ReadOnly";
        case OnlineError::PlayerMissing:
            return "PlayerMissing";
    }
    // Reached only by a value outside the enumerators, such as a bad cast.
    return "Unknown";
}

// Compares against OnlineErrorName, so the spelling lives in one place, but the list is kept by
// hand: a code left out of it would come back as Unavailable. "SessionExpired" gives
// SessionExpired; "sessionexpired" gives Unavailable, as case counts.
OnlineError OnlineErrorFromName(const std::string& name) {
    for (OnlineError error :
         {OnlineError::None, OnlineError::NotInitialized, OnlineError::NotSignedIn,
          OnlineError::InvalidRequest, OnlineError::Unavailable, OnlineError::Unreachable,
          OnlineError::StorageDamaged, OnlineError::ReadOnly, OnlineError::AlreadySignedIn,
          OnlineError::InvalidCredential, OnlineError::SessionExpired, OnlineError::AccountAlreadyLinked,
          OnlineError::PlayerMissing}) {
        if (name == OnlineErrorName(error)) return error;
    }
    return OnlineError::Unavailable;
}

// A new authentication code must be added here too, or it is raised as a RequestFailedException.
bool IsAuthenticationError(OnlineError error) {
    return error == OnlineError::AlreadySignedIn || error == OnlineError::InvalidCredential ||
           error == OnlineError::SessionExpired || error == OnlineError::AccountAlreadyLinked ||
           error == OnlineError::PlayerMissing;
}

std::exception_ptr MakeOnlineException(OnlineError error, const std::string& message) {
    if (IsAuthenticationError(error)) return std::make_exception_ptr(AuthenticationException(error, message));
    return std::make_exception_ptr(RequestFailedException(error, message));
}

}  // namespace platform
