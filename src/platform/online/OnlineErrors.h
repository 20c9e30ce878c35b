#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Why an online-services operation failed. The first group is reported as a failed request, the second
// as an authentication failure (see OnlineServicesException::IsAuthentication).
enum class OnlineError {
    None,
    // failed requests
    NotInitialized,
    NotSignedIn,
    InvalidRequest,
    Unavailable,
    // the online server gave no answer, or was down or busy: worth trying again later
    Unreachable,
    // the saved data on this device is damaged; the file is left as it was found
    StorageDamaged,
    // the saved data can be read but not written (a read-only data folder)
    ReadOnly,
    // authentication failures
    AlreadySignedIn,
    InvalidCredential,
    SessionExpired,
    // the identity is already linked to another player, or the player to another identity
    AccountAlreadyLinked,
    // the device's credential has signed in before, but the store does not know its player (an
    // emptied or replaced database): never answered with a new player
    PlayerMissing,
};

const char* OnlineErrorName(OnlineError error);
// The error of a name given by OnlineErrorName; Unavailable for a name it does not know.
OnlineError OnlineErrorFromName(const std::string& name);
bool IsAuthenticationError(OnlineError error);

// Base of every failure the online services raise into an awaiting caller.
class OnlineServicesException : public std::runtime_error {
public:
    OnlineServicesException(OnlineError error, const std::string& message)
        : std::runtime_error(message), error_(error) {}
    OnlineError Error() const { return error_; }

private:
    OnlineError error_;
};

// The player could not be signed in or is no longer signed in.
class AuthenticationException : public OnlineServicesException {
public:
    using OnlineServicesException::OnlineServicesException;
};

// A request that did not reach the service, was refused by it, or came before initialisation or sign-in.
class RequestFailedException : public OnlineServicesException {
public:
    using OnlineServicesException::OnlineServicesException;
};

// The exception of the right kind for an error code.
std::exception_ptr MakeOnlineException(OnlineError error, const std::string& message);

}  // namespace platform
