#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// Who an identity provider says the player is.
struct VerifiedIdentity {
    std::string provider;  // "google", "playgames"
    std::string subject;   // the provider's stable user id
};

// Checks what a client presents as proof of an outside identity. Answers exactly once, on the main
// thread, at once or later: the identity, or nothing and the reason it was refused.
class IdentityVerifier {
public:
    using Answer = std::function<void(std::optional<VerifiedIdentity> identity, std::string error)>;

    virtual ~IdentityVerifier() = default;
    virtual void VerifyGoogleIdToken(const std::string& idToken, Answer answer) = 0;
    virtual void VerifyPlayGamesAuthCode(const std::string& authCode, Answer answer) = 0;
};

}  // namespace platform
