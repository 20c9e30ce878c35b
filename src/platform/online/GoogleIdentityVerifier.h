#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/online/GoogleIdentity.h"
#include "platform/online/IdentityVerifier.h"

namespace platform {

class Http;

// Verifies Google ID tokens against the provider's published key set (fetched from `jwksUri` over
// HTTP and kept for an hour; a token naming a key the set lacks sends it for the current set, at most
// once a minute, so made-up key ids cannot make it hammer the provider), and Play Games auth codes by
// exchanging them at the token endpoint with the server client and checking the ID token that comes
// back. Times are Unix seconds in 64 bits.
class GoogleIdentityVerifier : public IdentityVerifier,
                               public std::enable_shared_from_this<GoogleIdentityVerifier> {
public:
    static constexpr int64_t kKeySetLifetimeSeconds = 3600;
    static constexpr int64_t kUnknownKeyRefetchSeconds = 60;
    using Clock = std::function<int64_t()>;

    GoogleIdentityVerifier(Http& http, GoogleIdentityConfig config);

    // Replaces the wall clock (Unix seconds) that expiry and the key set's age are measured with.
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    void VerifyGoogleIdToken(const std::string& idToken, Answer answer) override;
    void VerifyPlayGamesAuthCode(const std::string& authCode, Answer answer) override;

    const GoogleIdentityConfig& Config() const { return config_; }

private:
    void WithKeySet(bool refresh, std::function<void(const nlohmann::json* keySet, std::string error)> use);
    void Check(const std::string& idToken, const GoogleIdentityConfig& config, const std::string& provider,
               Answer answer);

    int64_t Now() const;

    Http& http_;
    GoogleIdentityConfig config_;
    Clock clock_;
    nlohmann::json keySet_;
    int64_t keySetFetchedAt_ = 0;
    bool fetching_ = false;
    std::vector<std::function<void(const nlohmann::json*, std::string)>> waiting_;
};

}  // namespace platform
